// The product information window (dialog 6001): the logo, OK and the licence notice.
#pragma once

#include <cstdint>

#include "installer/common/ids.h"
#include "boundary/host.h"

// The creation record the callers hand to the window.
struct ProductInfoSetup {
  std::uint32_t size;       // always 12
  std::uint32_t autoClose;  // non-zero: close after the logo display time
  std::uint32_t resources;  // module holding bitmap 2; 0: the program's own
};
static_assert(sizeof(ProductInfoSetup) == 12);

MessageResult ProductInfoDialogProc(WindowHandle window, std::uint32_t message, MessageParam p1, MessageParam p2);

// Shows the licence notice in a box owned by `owner`; returns the box's answer.
std::uint32_t ShowLicenceNotice(WindowHandle owner);

// Runs the window modally and releases it afterwards.
void RunProductInfo(WindowHandle owner, std::uint32_t autoClose);
