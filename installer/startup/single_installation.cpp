/*
 * Tries to take the host's installation lock and counts a sharing violation alone as another
 * running installer, for which it shows a warning naming the product.
 */
#include "installer/startup/single_installation.h"

#include "installer/common/texts.h"
#include "boundary/host.h"

namespace {

constexpr std::uint32_t kBoxStyleWarningOk =
    kBoxOk | kBoxIconWarning | kBoxMovable;

}  // namespace

bool OnlyInstallation() {
  if (InstallLockAcquire() != kErrorSharingViolation) return true;
  char text[kLoadBufferSize];
  ExpandPlaceholders(text, sizeof text, CatalogueText(kTextAnotherInstallation), CatalogueText(kTextProductName));
  MessageBox(kDesktop, 0, text, CatalogueText(kTextInstallerCaption), 0, kBoxStyleWarningOk);
  return false;
}
