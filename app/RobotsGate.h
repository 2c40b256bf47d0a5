// TRobotsGate: --robots in the window. It stands between "Запустить перебор"
// (and "Продолжить перебор") and the walk: before a walk starts it reads the
// site's robots.txt on the getter's worker, so the window keeps answering,
// and judges the NPC list loaded. warn: a warning on standard error and in
// the progress line, and the walk starts; obey: a walk that robots.txt
// disallows any page of does not start (a box says why), and a longer
// Crawl-delay becomes the interval. A stop, or any start with robots.txt off,
// goes through at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "NetSetup.h"
#include "RobotsCheck.h"
#include "Share.h"

class TClassMainForm_1FEF530;

class TRobotsGate {
 public:
  TRobotsGate(TClassMainForm_1FEF530& schema, TNetCommand::TRobots mode, std::shared_ptr<const TNetOptions> net);

  // The start control's click: a walk that runs is stopped, one that does not is checked first.
  void doWalk(TData& d, uint16_t index);
  // Goes on after Integer k entries, checked first.
  void StartAt(int32_t done);
  bool Checking() const { return checking_; }

 private:
  void Check(int32_t done);
  void Judged(const TRobotsCheck::TFetched& fetched, int32_t done);

  TClassMainForm_1FEF530& schema_;
  TNetCommand::TRobots mode_;
  std::shared_ptr<const TNetOptions> net_;
  std::unique_ptr<TRobotsCheck> check_;
  bool checking_ = false;
};
