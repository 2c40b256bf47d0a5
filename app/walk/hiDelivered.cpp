#include "hiDelivered.h"

#include <filesystem>
#include <string_view>

#include "SqlScript.h"
#include "hiWalk.h"

void THIDelivered::doPageEnd(TData& d, uint16_t) {
  TData id, status, failure, none;
  AskPoint(id, dataId);
  AskPoint(status, dataStatus);
  AskPoint(failure, dataFailure);
  // A challenge or error page served below 400 brings no rows: its NPC's older rows stay.
  const bool npcPage = !dataNpcPage.Assigned() || ReadIntPoint(none, dataNpcPage, 1) != 0;
  if (npcPage && THIWalk::FailureText(ValueToInteger(failure), ValueToInteger(status)).empty())
    ids_.push_back(ValueToString(id));
  SetTail(d, onEnd);
}

void THIDelivered::doLoad(TData& d, uint16_t) {
  FireEvent(onLoad, d);
  TData name;
  AskPoint(name, dataFileName);
  // The list stays as it was when the file is missing or empty.
  std::error_code error;
  const std::filesystem::path path(ValueToString(name));
  if (!std::filesystem::is_regular_file(path, error) || std::filesystem::file_size(path, error) == 0 || error) return;
  TData text;
  AskPoint(text, dataText);
  ids_ = RowIds(ValueToString(text));
}

std::vector<std::string> THIDelivered::RowIds(const std::string& text) {
  std::vector<std::string> ids;
  const std::string_view all(text);
  for (size_t at = 0; at <= all.size();) {
    size_t end = all.find("\r\n", at);
    if (end == std::string_view::npos) end = all.size();
    const std::string_view id = RowNpcId(all.substr(at, end - at));
    if (!id.empty()) ids.emplace_back(id);
    at = end + 2;
  }
  return ids;
}
