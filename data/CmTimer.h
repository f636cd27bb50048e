#pragma once

#include <QTimer>

// The framework's name for a timer.
using TCmTimer = QTimer;
