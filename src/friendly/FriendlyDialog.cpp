/*
 * Builds the friendly-match dialog: a list of opponents, a spin box for the shots to win, a check
 * box for bowls knocking each other, and a format combo. Each list row carries its opponent's code
 * under Qt::UserRole. choices() reads that code back, and setChoices() matches it to pick a row.
 * Both directions pass through friendly::sanitised, so an unknown code or an out-of-range count is
 * corrected before it reaches the widgets or the caller. The constructor fills the widgets from
 * saved(), and save() writes the same four preference keys that saved() reads.
 */
#include "friendly/FriendlyDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/AnimatedPicture.h"
#include "platform/Preferences.h"

namespace kestamo {

FriendlyDialog::FriendlyDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FriendlyDialog"));
    setWindowTitle(QStringLiteral(" Friendly Match"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Choose your opponent:"), this));
    players = new QListWidget(this);
    players->setObjectName(QStringLiteral("players"));
    players->setIconSize(QSize(32, 48));
    for (const friendly::Opponent& o : friendly::opponents()) {
        const auto anim = animationNamed(QString::fromLatin1(o.figure.data(), static_cast<int>(o.figure.size())));
        // animationNamed may give nothing, or an animation with no frames; either way the row gets
        // an empty icon instead of reading a missing first frame.
        const QIcon face = anim && !anim->frames.isEmpty() ? QIcon(anim->frames.first()) : QIcon();
        auto* item = new QListWidgetItem(
            face,
            QStringLiteral("%1    strength %2 of 12")
                .arg(QString::fromLatin1(o.grade.data(), static_cast<int>(o.grade.size())))
                .arg(o.strength),
            players);
        // The code, not the row number, identifies the opponent, because the rows follow
        // opponents() sorted by strength, not by code.
        item->setData(Qt::UserRole, o.code);
    }
    // Short enough to sit on the green without reaching the menu bar.
    players->setMinimumHeight(260);
    layout->addWidget(players);

    auto* form = new QFormLayout;
    shots = new QSpinBox(this);
    shots->setObjectName(QStringLiteral("shots"));
    // These are the same bounds sanitised clamps to, so the spin box can never hold a value that
    // choices() would then change.
    shots->setRange(friendly::kMinShots, friendly::kMaxShots);
    form->addRow(QStringLiteral("Shots to win:"), shots);
    interact = new QCheckBox(QStringLiteral("Bowls knock each other"), this);
    interact->setObjectName(QStringLiteral("interact"));
    form->addRow(interact);
    format = new QComboBox(this);
    format->setObjectName(QStringLiteral("format"));
    // Rows go in kFormats order. choices() maps the current row back through formatOfIndex, and
    // setChoices() uses the enum's int as the row, so the round trip holds only while each
    // Format's value equals its place in kFormats.
    for (const green::FormatRules& r : green::kFormats)
        format->addItem(QString::fromLatin1(r.title.data(), static_cast<int>(r.title.size())));
    format->setToolTip(QStringLiteral("In pairs, triples and fours you bowl for every position of your side."));
    form->addRow(QStringLiteral("Format:"), format);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Play"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double-click on an opponent plays at once, like the Play button.
    connect(players, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(buttons);

    // The widgets open on the remembered choices, already sanitised a second time by setChoices().
    setChoices(saved());
}

friendly::Choices FriendlyDialog::choices() const
{
    friendly::Choices c;
    // With no row selected, the code stays at the Choices default, which sanitised keeps because
    // that code is in the table.
    if (const QListWidgetItem* item = players->currentItem())
        c.code = item->data(Qt::UserRole).toInt();
    c.shotsToWin = shots->value();
    c.interact = interact->isChecked();
    c.format = green::formatOfIndex(format->currentIndex());
    return friendly::sanitised(c);
}

void FriendlyDialog::setChoices(const friendly::Choices& given)
{
    const friendly::Choices c = friendly::sanitised(given);
    // sanitised has already replaced an unknown code with the default, so a row normally matches.
    // If none does, the current row is left unchanged.
    for (int i = 0; i < players->count(); ++i)
        if (players->item(i)->data(Qt::UserRole).toInt() == c.code)
            players->setCurrentRow(i);
    shots->setValue(c.shotsToWin);
    interact->setChecked(c.interact);
    // The enum value is used directly as the combo row.
    format->setCurrentIndex(static_cast<int>(c.format));
}

void FriendlyDialog::showEvent(QShowEvent* event)
{
    // Over the middle of the green, below the main window's menu bar:
    // centred on the whole window, the dialog would hang over the menus.
    if (const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr) {
        const auto* main = qobject_cast<const QMainWindow*>(owner);
        const QWidget* area = main ? main->centralWidget() : nullptr;
        // The rectangle is the central widget in global coordinates. Without a QMainWindow or a
        // central widget, the dialog centres on the owner's frame instead.
        const QRect over = area ? QRect(area->mapToGlobal(QPoint(0, 0)), area->size()) : owner->frameGeometry();
        // The dialog is sized before its frame is read, so the centring uses the laid-out size and
        // not a stale one.
        adjustSize();
        QRect frame = frameGeometry();
        frame.moveCenter(over.center());
        move(frame.topLeft());
    }
    // The base class runs after the move, so the dialog is placed before it appears.
    QDialog::showEvent(event);
}

friendly::Choices FriendlyDialog::saved()
{
    const friendly::Choices d;
    // Each stored value falls back to its Choices default, and format falls back to row 0.
    // interact is stored as 0 or 1, and any non-zero value counts as on.
    return friendly::sanitised({preferences::friendlyChoice("opponent", d.code),
                                preferences::friendlyChoice("shots", d.shotsToWin),
                                preferences::friendlyChoice("interact", d.interact ? 1 : 0) != 0,
                                green::formatOfIndex(preferences::friendlyChoice("format", 0))});
}

void FriendlyDialog::save(const friendly::Choices& c)
{
    // The values are written as given, with no sanitising; saved() corrects them when they are
    // read back.
    preferences::setFriendlyChoice("opponent", c.code);
    preferences::setFriendlyChoice("shots", c.shotsToWin);
    preferences::setFriendlyChoice("interact", c.interact ? 1 : 0);
    preferences::setFriendlyChoice("format", static_cast<int>(c.format));
}

}  // namespace kestamo
