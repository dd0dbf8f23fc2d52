/*
 * Raises and activates a window on a later turn of the event loop, skipping it if the window was
 * deleted or hidden in the meantime.
 */
#include "platform/Front.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace kestamo {

void bringToFront(QWidget* window)
{
    QPointer<QWidget> w(window);
    QTimer::singleShot(0, window, [w] {
        if (w && w->isVisible()) {
            w->raise();
            w->activateWindow();
        }
    });
}

}  // namespace kestamo
