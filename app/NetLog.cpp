/*
 * Passes log lines to a Qt logging category whose default threshold, warning, drops them until
 * Enable is called.
 */
#include "NetLog.h"

Q_LOGGING_CATEGORY(lcDropminerNet, "dropminer.net", QtWarningMsg)

void THINetLog::doLine(TData& d, uint16_t) { Line(ValueToString(d)); }

void THINetLog::Line(const std::string& text) { qCInfo(lcDropminerNet).noquote() << QString::fromStdString(text); }

void THINetLog::Enable() { QLoggingCategory::setFilterRules(QStringLiteral("dropminer.net.info=true")); }
