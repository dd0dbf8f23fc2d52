#pragma once

#include <QProxyStyle>

namespace kestamo {

// The platform's own style, but its menu bar's overflow arrow is read from
// its file only when first drawn. Qt reads that file while making any menu
// bar, asking every image-format plugin whether it knows PNG; the arrow shows
// only when the menus no longer fit, which on our fixed window is never.
class AppStyle : public QProxyStyle {
public:
    // Over `base`, taking it; without one, over the desktop's usual style.
    explicit AppStyle(QStyle* base = nullptr);
    // Over the style the application would have used: the desktop's, or the
    // one named by -style or QT_STYLE_OVERRIDE.
    static void useForApplication();
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override;
};

}  // namespace kestamo
