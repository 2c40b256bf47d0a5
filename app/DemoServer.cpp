#include "DemoServer.h"

#include <QCoreApplication>
#include <QLibrary>

#include "ModuleFolder.h"

// The module sits in lib/dropminer beside the folder of the program, as the
// web view's engine does. It is loaded once and stays loaded.
std::unique_ptr<TDemoServer> TDemoServer::Start(std::string& error) {
  static std::string loadError;
  static const TMakeDemoServer make = [] {
    QLibrary module(ModuleFolder() + QLatin1String(kDemoModuleName));
    auto found = reinterpret_cast<TMakeDemoServer>(module.resolve(kMakeDemoServerSymbol));
    if (!found) loadError = module.errorString().toStdString();
    return found;
  }();
  if (!make) {
    error = loadError;
    return nullptr;
  }
  return std::unique_ptr<TDemoServer>(make());
}
