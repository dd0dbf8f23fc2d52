/*
 * Qt Test checks of the platform layer's widgets and helpers, each comparing what a widget shows
 * or reports with Qt's own result or with fixed numbers. Pictures read by the project's PNG reader
 * are set against QPixmap's loading. The frame-strip widget is checked for its size, frame count,
 * clamping, running and copying. Strips are looked up by name through animationNamed, and one slot
 * grows that lookup's cache on purpose. The message-box slots install a process-wide answerer and
 * clear it before they end, so later boxes behave normally again.
 */
#include <QDirIterator>
#include <QImage>
#include <cmath>
#include <QPixmap>
#include <QSignalSpy>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include <QMainWindow>
#include <QMenuBar>
#include <QStyleFactory>
#include <QToolButton>

#include "platform/AnimatedPicture.h"
#include "platform/AppStyle.h"
#include "platform/MessageBox.h"
#include "platform/PictureButton.h"
#include "platform/Pictures.h"
#include "platform/Resources.h"
#include "platform/SoundPlayer.h"
#include "platform/TransparentImage.h"

using namespace kestamo;

// Qt Test runs private slots in the order they are declared, so initResources, called only in the
// first slot, runs before every other slot here.
class PlatformTest : public QObject {
    Q_OBJECT
private slots:
    // Read as a PNG without Qt's format guessing, every picture and strip is
    // what Qt's own loading makes of it.
    void picturesReadAsQtReadsThem()
    {
        // Registers the built-in resources before the ':/' folders are walked; with nothing
        // registered the loops find no file and the count check fails.
        initResources();
        int seen = 0;
        for (const QString& folder : {QStringLiteral(":/pictures"), QStringLiteral(":/animations")}) {
            // Only names ending in .png match, and the iterator stays in the one folder because no
            // Subdirectories flag is given.
            QDirIterator it(folder, {QStringLiteral("*.png")});
            while (it.hasNext()) {
                const QString path = it.next();
                // Both sides become QImage so the check compares format and pixels, not pixmap
                // identity.
                QCOMPARE(Pictures::readPng(path).toImage(), QPixmap(path).toImage());
                ++seen;
            }
        }
        // Catches an empty or wrongly registered resource tree, where the loops would compare
        // nothing and pass.
        QVERIFY(seen > 50);
    }

    // A strip is decoded when first needed; its frame size, read from the
    // header, is the size of the frames decoded later.
    void frameSizeKnownBeforeDecoding_data()
    {
        // Each row names one strip, and the test function below runs once per row.
        QTest::addColumn<QString>("name");
        for (const char* n : {"POWER", "AniGIF1", "AniGIF98", "AniGIFMe", "AniGIFWls"})
            QTest::newRow(n) << QString::fromLatin1(n);
    }
    void frameSizeKnownBeforeDecoding()
    {
        QFETCH(QString, name);
        AnimatedPicture figure;
        figure.setAnimation(name);
        // animationNamed returns the decoded strip, so the size and count the widget took from the
        // header are checked against frames actually decoded.
        const auto anim = animationNamed(name);
        QVERIFY(!anim->frames.isEmpty());
        // deviceIndependentSize divides by the device pixel ratio, so a high-density frame still
        // compares with the widget's logical size.
        QCOMPARE(figure.size(), anim->frames.front().deviceIndependentSize().toSize());
        QCOMPARE(figure.frameCount(), static_cast<int>(anim->frames.size()));
    }

    void meterFramesAreSetAndClamped()
    {
        AnimatedPicture meter;
        meter.setAnimation(QStringLiteral("POWER"));
        // The meter strip has 51 frames, so valid frames run 0 to 50; setFrame clamps rather than
        // wraps, as 99 giving 50 and -3 giving 0 show.
        QCOMPARE(meter.frameCount(), 51);
        QCOMPARE(meter.size(), QSize(102, 10));
        meter.setFrame(7);
        QCOMPARE(meter.frame(), 7);
        meter.setFrame(99);
        QCOMPARE(meter.frame(), 50);
        meter.setFrame(-3);
        QCOMPARE(meter.frame(), 0);
    }

    void runningWrapsFromLastFrameToFirstAndStopHolds()
    {
        AnimatedPicture meter;
        meter.setAnimation(QStringLiteral("POWER"));
        // From 49 there are two steps to the last frame, 50, so a frame below 49 can only come
        // after the count wraps back to 0.
        meter.setFrame(49);
        meter.setRunning(true);
        QVERIFY(meter.running());
        // After 50 the count goes on from 0.
        QTRY_VERIFY_WITH_TIMEOUT(meter.frame() < 49, 3000);
        meter.setRunning(false);
        QVERIFY(!meter.running());
        const int held = meter.frame();
        // A quarter second with the event loop running gives the widget's timer room to step if
        // stopping had not held.
        QTest::qWait(250);
        QCOMPARE(meter.frame(), held);
    }

    void pressRaisesTheSignal()
    {
        AnimatedPicture meter;
        meter.setAnimation(QStringLiteral("POWER"));
        // Shown so the widget receives the synthesised mouse press and release.
        meter.show();
        QSignalSpy spy(&meter, &AnimatedPicture::pressed);
        QTest::mouseClick(&meter, Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
    }

    void animationValueCopiesToAnotherInstance()
    {
        AnimatedPicture templ, figure;
        templ.setAnimation(QStringLiteral("AniGIF3"));
        QVERIFY(templ.frameCount() > 1);
        // Only the strip's name passes from one widget to the other; the second loads the strip by
        // that name and must end with the same frame count.
        figure.setAnimation(templ.animation());
        QCOMPARE(figure.animation(), QStringLiteral("AniGIF3"));
        QCOMPARE(figure.frameCount(), templ.frameCount());
    }

    void heldAnimationSurvivesManyLaterLoads()
    {
        AnimatedPicture figure;
        figure.setAnimation(QStringLiteral("AniGIF5"));
        const int frames = figure.frameCount();
        QVERIFY(frames > 1);
        figure.setFrame(1);
        // Frame 1 as first drawn is the reference for the check after the cache has grown.
        const QImage before = figure.grab().toImage();

        // The cache used to move its values once it held some 49 strips; an
        // unknown name is cached too, so these grow it well past that.
        for (int i = 0; i < 120; ++i) {
            AnimatedPicture other;
            other.setAnimation(QStringLiteral("NoSuchStrip%1").arg(i));
        }
        // Real strips loaded after the growth must still decode, showing the cache keeps working.
        for (const char* real : {"POWER", "AniGIF1", "AniGIF98", "AniGIFWls"}) {
            AnimatedPicture other;
            other.setAnimation(QString::fromLatin1(real));
            QVERIFY(other.frameCount() > 0);
        }

        QCOMPARE(figure.animation(), QStringLiteral("AniGIF5"));
        QCOMPARE(figure.frameCount(), frames);
        // Stepping away and back makes frame 1 a fresh selection, so the grab below compares a
        // redraw with the earlier one.
        figure.setFrame(frames - 1);
        figure.setFrame(1);
        QCOMPARE(figure.grab().toImage(), before);
    }

    void scriptedAnswererReplacesTheBox()
    {
        QStringList seen;
        // While an answerer is set, MessageBox::show returns its answer instead of opening a box.
        // The lambda captures seen by reference, so the hook is cleared before this slot returns.
        MessageBox::setAnswerer([&](const QString& title, const QString& text, BoxButtons b) {
            seen << title << text;
            // OkCancel gets Cancel and any other choice gets Ok, so the two calls below tell the
            // branches apart.
            return b == BoxButtons::OkCancel ? BoxAnswer::Cancel : BoxAnswer::Ok;
        });
        QCOMPARE(MessageBox::show(nullptr, QStringLiteral("T"), QStringLiteral("x"), BoxButtons::OkCancel),
                 BoxAnswer::Cancel);
        // Called without a buttons argument, the default is not OkCancel, so the answerer returns
        // Ok.
        QCOMPARE(MessageBox::show(nullptr, QStringLiteral("U"), QStringLiteral("y")), BoxAnswer::Ok);
        QCOMPARE(seen, (QStringList{"T", "x", "U", "y"}));
        MessageBox::setAnswerer({});
    }

    // A box that waits for its answer blocks nobody: its owner's window
    // stays the one that takes commands, the answer comes when a button is
    // pressed, and an owner gone first takes the box with it, unanswered.
    void aBoxThatWaitsBlocksNobody()
    {
        QList<BoxAnswer> answers;
        auto owner = std::make_unique<QWidget>();
        owner->show();
        QVERIFY(QTest::qWaitForWindowExposed(owner.get()));
        // ask returns at once with the box still open; the callback runs later, when a button is
        // pressed.
        MessageBox::ask(owner.get(), QStringLiteral("T"), QStringLiteral("x"), BoxButtons::OkCancel,
                        [&](BoxAnswer a) { answers << a; });
        // The box is a child of its owner, so findChild reaches it, and deleting the owner deletes
        // the box.
        auto* box = owner->findChild<QMessageBox*>();
        QVERIFY(box);
        QVERIFY(QTest::qWaitForWindowExposed(box));
        // No application-modal widget is active, so input still reaches other windows while the
        // box is up.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        // Plain text format means markup in a message is shown as typed.
        QCOMPARE(box->textFormat(), Qt::PlainText);
        box->button(QMessageBox::Cancel)->click();
        // click() answers synchronously, so the callback has already run when it returns.
        QCOMPARE(answers, QList<BoxAnswer>{BoxAnswer::Cancel});

        MessageBox::ask(owner.get(), QStringLiteral("T"), QStringLiteral("y"), BoxButtons::OkCancel,
                        [&](BoxAnswer a) { answers << a; });
        QTRY_VERIFY(owner->findChild<QMessageBox*>());
        // Deleting the owner takes the second box with it; the count staying at one shows its
        // callback never ran.
        owner.reset();
        QCoreApplication::processEvents();
        QCOMPARE(answers.size(), 1);
    }

    void whiteBecomesSeeThrough()
    {
        // One pure white pixel and one dark red pixel, in an opaque format.
        QImage img(2, 1, QImage::Format_RGB32);
        img.setPixel(0, 0, qRgb(255, 255, 255));
        img.setPixel(1, 0, qRgb(200, 10, 10));
        // Converted to ARGB32 so qAlpha reads a real alpha channel whatever format the conversion
        // returned.
        const QImage out = whiteSeeThrough(QPixmap::fromImage(img)).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(qAlpha(out.pixel(0, 0)), 0);
        // Only white becomes clear; the red pixel keeps full opacity.
        QCOMPARE(qAlpha(out.pixel(1, 0)), 255);
    }

    // The menu bar's overflow arrow is read late, but looks as the style's own
    // once the menus no longer fit.
    void overflowArrowDrawnAsTheStylesOwn()
    {
        AppStyle style;
        for (QStyle::StandardPixmap which :
             {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
            // The two toolbar extension arrows are the icons under test; each must match the base
            // style's in sizes, pixels and disabled look at both 16 and 32.
            const QIcon late = style.standardIcon(which, nullptr, nullptr);
            const QIcon own = style.baseStyle()->standardIcon(which, nullptr, nullptr);
            QVERIFY(!late.isNull());
            QCOMPARE(late.availableSizes(), own.availableSizes());
            for (int side : {16, 32}) {
                QCOMPARE(late.actualSize(QSize(side, side)), own.actualSize(QSize(side, side)));
                QCOMPARE(late.pixmap(side).toImage(), own.pixmap(side).toImage());
                QCOMPARE(QIcon(late).pixmap(side, QIcon::Disabled).toImage(),
                         own.pixmap(side, QIcon::Disabled).toImage());
            }
        }
        // Any other icon is the style's, untouched.
        QCOMPARE(style.standardIcon(QStyle::SP_MessageBoxWarning, nullptr, nullptr).pixmap(32).toImage(),
                 style.baseStyle()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, nullptr).pixmap(32).toImage());

        // A window too narrow for its menus shows the arrow with a picture.
        QMainWindow window;
        window.setStyle(&style);
        // Eight long titles are far wider than a window 120 pixels across, so the menu bar has to
        // show its extension button.
        for (int k = 0; k < 8; ++k)
            window.menuBar()->addMenu(QStringLiteral("A long menu title %1").arg(k));
        window.resize(120, 80);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QToolButton* arrow = nullptr;
        // Of the menu bar's tool buttons, the last visible one is taken as the overflow arrow.
        for (QToolButton* b : window.menuBar()->findChildren<QToolButton*>())
            if (b->isVisible())
                arrow = b;
        QVERIFY(arrow);
        // The arrow's icon must give a real 16-pixel image, not an empty pixmap.
        QVERIFY(!arrow->icon().pixmap(16).isNull());
    }

    void silentPlayerReturnsAtOnce()
    {
        // The true argument makes a silent player; play reports false for both numbers tried and
        // does not wait.
        SoundPlayer player(true);
        QVERIFY(!player.play(101));
        QVERIFY(!player.play(102));
    }

    // A disabled picture button is drawn dimmed (less contrast), and as
    // before once enabled again.
    void disabledPictureButtonLooksDimmed()
    {
        // Contrast is the standard deviation of grey levels, sqrt(mean of squares - square of
        // mean); for two pixels of 0 and 200 the mean is 100 and the mean of squares 20000, giving
        // sqrt(10000) = 100.
        const auto contrast = [](const QImage& img) {
            double sum = 0, squares = 0;
            // The pixel count is a double so the divisions below are not integer divisions.
            const double n = double(img.width()) * img.height();
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const double v = qGray(img.pixel(x, y));
                    sum += v;
                    squares += v * v;
                }
            return std::sqrt(squares / n - (sum / n) * (sum / n));
        };
        for (const char* name : {"SKIP", "NEW"}) {
            PictureButton b;
            const QPixmap art = Pictures::get(QString::fromLatin1(name));
            b.setPicture(art);
            b.resize(art.deviceIndependentSize().toSize());
            // Every grab is converted to RGB32 so enabled and disabled images compare pixel for
            // pixel in one format.
            const auto shown = [&b] { return b.grab().toImage().convertToFormat(QImage::Format_RGB32); };
            const QImage enabled = shown();
            b.setEnabled(false);
            const QImage disabled = shown();
            QVERIFY2(disabled != enabled, name);
            // Dimmed means the spread of grey levels falls below 70% of the enabled one.
            QVERIFY2(contrast(disabled) < 0.7 * contrast(enabled), name);
            b.setEnabled(true);
            // Enabling again must give back the enabled image exactly, with no dimming left over.
            QCOMPARE(shown(), enabled);
        }
    }
};

// QTEST_MAIN builds the application object that widgets need and runs each private slot in turn.
QTEST_MAIN(PlatformTest)
#include "platform_window_test.moc"
