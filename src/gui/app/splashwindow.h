#pragma once
// frmSplash: the product picture shown, centred and without a caption bar,
// while the application starts.
#include <QSplashScreen>

namespace kelbrin::gui {

inline constexpr int kSplashMilliseconds = 2500;

class SplashWindow : public QSplashScreen {
    Q_OBJECT
public:
    SplashWindow();
};

} // namespace kelbrin::gui
