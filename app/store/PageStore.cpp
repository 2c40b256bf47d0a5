#include "PageStore.h"

#include <QFileInfo>
#include <QLibrary>

#include "Language.h"
#include "ModuleFolder.h"

std::unique_ptr<TPageStore> TPageStore::Load(std::string& error) {
  return LoadFrom((ModuleFolder() + QLatin1String(kPageStoreModuleName)).toStdString(), error);
}

// A module once loaded stays loaded: the stores it made live on.
std::unique_ptr<TPageStore> TPageStore::LoadFrom(const std::string& module, std::string& error) {
  static const TPageStoreHost host{&Tr, &TrQ, &Fill};
  const QString file = QString::fromStdString(module);
  if (!QFileInfo::exists(file)) {  // said plainly: the loader's own text names the variants it tried
    error = Fill(TrQ("TPageStore", "модуль хранилища страниц не загружается: нет файла %1"), {module});
    return nullptr;
  }
  QLibrary library(file);
  const auto make = reinterpret_cast<TMakePageStore>(library.resolve(kMakePageStoreSymbol));
  if (make == nullptr) {
    error = Fill(TrQ("TPageStore", "модуль хранилища страниц не загружается: %1"),
                 {library.errorString().toStdString()});
    return nullptr;
  }
  return std::unique_ptr<TPageStore>(make(&host));
}
