#pragma once
// Game Setup's sizes, fonts and the makers of its captions and lines, shared
// by the files of the window.
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPalette>

#include "platform/Twips.h"

namespace kestamo::setup::look {

inline constexpr int kWidth = 226;
// The original's 210 and the strip of the format choice below it.
inline constexpr int kOriginalHeight = 210;
inline constexpr int kHeight = 236;

inline void place(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(px(left), px(top), px(width), px(height));
}

inline QFont serif(int pixels, bool italic)
{
    QFont f(QStringLiteral("Liberation Serif"));
    f.setStyleHint(QFont::Serif);
    f.setPixelSize(pixels);
    f.setBold(true);
    f.setItalic(italic);
    return f;
}

inline QFont smallSans()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(7);
    return f;
}

// A label in the window's highlight colour, top-aligned, placed in twips.
inline QLabel* inked(QLabel* l, const char* name, int left, int top, int width, int height, Qt::Alignment align)
{
    l->setObjectName(QLatin1String(name));
    l->setAlignment(align | Qt::AlignTop);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, l->parentWidget()->palette().color(QPalette::Highlight));
    l->setPalette(p);
    place(l, left, top, width, height);
    return l;
}

inline QLabel* caption(QWidget* parent, const char* name, const char* text, int left, int top, int width,
                       Qt::Alignment align)
{
    auto* l = new QLabel(QLatin1String(text), parent);
    l->setFont(serif(16, true));
    return inked(l, name, left, top, width, 285, align);
}

// A one-pixel black rule across the window at `top` twips.
inline QFrame* blackLine(QWidget* parent, const char* name, int top)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setFrameShape(QFrame::NoFrame);
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    p.setColor(QPalette::Window, Qt::black);
    f->setPalette(p);
    f->setGeometry(px(480), px(top), px(2875) - px(480) + 1, 1);
    return f;
}

}  // namespace kestamo::setup::look
