#include "arvos/module_probe.h"

#include <optional>

#include "arvos/report.h"
#include "arvos/trial_program.h"
#include "arvos/trial_protocol.h"
#include "arvos/trial_server.h"

namespace arvos {

ModuleProbe::ModuleProbe(std::string verdictFile) : verdicts_(std::move(verdictFile)) {}

ModuleProbe::~ModuleProbe() {
  if (starting_.valid()) starting_.wait();
}

void ModuleProbe::Prepare() {
  std::lock_guard lock(mutex_);
  if (serverStarted_) return;
  serverStarted_ = true;
  // Started on a thread of its own: a program start holds its starter until the new program
  // runs, which a program's own start-up need not wait for.
  if (!TrialProgram().empty())
    starting_ = std::async(std::launch::async, [] { return std::make_unique<TrialServer>(TrialProgram()); });
}

// One trial, under the bound: through the server when it is free and answers, else in a trial
// program of its own; nullopt when neither can be had.
std::optional<bool> ModuleProbe::Try(int module) {
  TrialServer* server = nullptr;
  {
    std::unique_lock lock(mutex_);
    slotFreed_.wait(lock, [this] { return running_ < kParallelTrials; });
    ++running_;
    if (starting_.valid()) server_ = starting_.get();
    server = server_.get();
  }
  std::optional<TrialOutcome> outcome = server ? server->Try(module) : std::nullopt;
  std::optional<bool> loads = outcome ? std::optional<bool>(*outcome == kProbeLoaded) : std::nullopt;
  if (!loads && !TrialProgram().empty()) loads = TryInTrialProgram(TrialProgram(), module);
  {
    std::lock_guard lock(mutex_);
    --running_;
  }
  slotFreed_.notify_one();
  return loads;
}

void ModuleProbe::EndServer() {
  std::lock_guard lock(mutex_);
  serverStarted_ = true;  // none is started after this
  if (starting_.valid()) server_ = starting_.get();
  if (server_) server_->End();
}

bool ModuleProbe::Loads(int module, const std::optional<ModuleIdentity>& identity) {
  Prepare();
  if (identity)
    if (std::optional<bool> known = verdicts_.Find(*identity)) return *known;
  std::optional<bool> loads = Try(module);
  if (!loads) {
    static std::once_flag noted;
    std::call_once(noted, [] { ReportError("no trial loader (arvos-probe) can be started; modules are loaded untried"); });
    return true;
  }
  if (identity) verdicts_.Remember(*identity, *loads);
  return *loads;
}

}  // namespace arvos
