#include "CmFindWindows.h"

TFindWindows& FindWindows() {
  static TFindWindows windows;
  return windows;
}
