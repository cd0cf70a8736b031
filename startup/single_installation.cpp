/*
 * Tells the caller whether this installation may go on, by taking the install lock and showing a
 * warning box when it is already held.
 */
#include "startup/single_installation.h"

#include "host/host.h"
#include "startup/catalogue.h"

namespace {

constexpr const char* kAnotherInstallationText =
    "Another installation of %0 is running.  Try again when it has ended.";

constexpr std::uint32_t kBoxStyleWarningOk =
    arvos::window::box::kOk | arvos::window::box::kIconWarning | arvos::window::box::kMovable;

}  // namespace

bool OnlyInstallation() {
  // Only a sharing violation means another installation; any other result, even another error,
  // lets this one go on.
  if (InstallLockAcquire() != kErrorSharingViolation) return true;
  char text[kLoadBufferSize];
  ExpandPlaceholders(text, sizeof text, kAnotherInstallationText, CatalogueText(kMsgProductName));
  MessageBox(kDesktop, 0, text, CatalogueText(kMsgInstallerCaption), 0, kBoxStyleWarningOk);
  return false;
}
