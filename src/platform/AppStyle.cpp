/*
 * Wraps a platform style so that its two toolbar extension arrows are given out as icons that
 * fetch the real icon from the base style only when first painted or measured. DeferredIcon holds
 * the base style through a QPointer together with the icon kind asked for. It fetches the icon
 * once and passes every query on to it. A clone carries over whatever has already been fetched.
 */
#include "platform/AppStyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>

namespace kestamo {

namespace {

// Stands for one of the style's icons and asks the style for it at first use.
class DeferredIcon : public QIconEngine {
public:
    DeferredIcon(QStyle* style, QStyle::StandardPixmap which) : style_(style), which_(which) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // The scale is passed to the real icon as the device pixel ratio of the pixmap.
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    // Answered without reading: the style always has these arrows.
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("kestamo-deferred"); }
    // The clone takes the fetched icon and flag with it, so a copy made after first use does not
    // fetch again.
    QIconEngine* clone() const override
    {
        auto* copy = new DeferredIcon(style_, which_);
        copy->icon_ = icon_;
        copy->read_ = read_;
        return copy;
    }

private:
    const QIcon& icon()
    {
        // If the base style has been deleted, the QPointer is null, so an empty icon is returned
        // and nothing is marked as read.
        if (!read_ && style_) {
            icon_ = style_->standardIcon(which_);
            read_ = true;
        }
        return icon_;
    }

    QPointer<QStyle> style_;
    QStyle::StandardPixmap which_;
    QIcon icon_;
    bool read_ = false;
};

}  // namespace

AppStyle::AppStyle(QStyle* base) : QProxyStyle(base) {}

void AppStyle::useForApplication()
{
    // A style of the same name, as the application's own is deleted when replaced.
    QApplication::setStyle(new AppStyle(QStyleFactory::create(QApplication::style()->name())));
}

QIcon AppStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    // Only these two arrows are deferred; every other icon goes straight to the proxy.
    if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton)
        return QIcon(new DeferredIcon(baseStyle(), icon));
    return QProxyStyle::standardIcon(icon, option, widget);
}

}  // namespace kestamo
