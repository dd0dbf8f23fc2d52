/*
 * Lets a person host, join or only watch a network match, handing the chosen options to
 * NetworkMatch. The Host and Join tabs read their widgets, save them in preferences and call
 * match_.start or match_.watch; started() reports an attempt that fails at once, and later news
 * arrives through NetworkMatch's signals: listening lists the offer on the local network, began
 * closes the dialog, and ended lets the person try again. A Browser fills the games list, and
 * picking a joinable entry fills the address and port. setBusy locks the inputs from a start until
 * its outcome.
 */
#include "net/window/NetworkDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHostInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkInterface>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "green/Format.h"
#include "net/window/NetworkMatch.h"
#include "net/protocol/Wire.h"
#include "net/discovery/Browser.h"
#include "net/discovery/Publisher.h"
#include "platform/Preferences.h"

namespace kestamo::net {

namespace {

// Builds a QString from the view's UTF-8 bytes by length, so the view need not end in a null.
QString qs(std::string_view v)
{
    return QString::fromUtf8(v.data(), static_cast<int>(v.size()));
}

// Every address of this machine a joiner might type, the loopback last.
QString addressesOfThisMachine()
{
    QStringList shown;
    QStringList loopback;
    for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
        // Link-local addresses are skipped; loopback ones are collected apart and appended after
        // the rest, so a joiner on another machine reads a reachable address first.
        if (a.isLinkLocal())
            continue;
        (a.isLoopback() ? loopback : shown) << a.toString();
    }
    shown << loopback;
    return shown.join(QStringLiteral(", "));
}

}  // namespace

QLabel* NetworkDialog::plainLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    // Plain text, so names and reasons from other machines are never read as markup; selectable,
    // so the address and join code can be copied.
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

QString NetworkDialog::nameProblem(const QString& name)
{
    // Empty when goodName accepts the name; otherwise the sentence states the rule for
    // kMaxNameLength.
    if (!goodName(name.toStdString()))
        return QStringLiteral("Your name must be %1.")
            .arg(QString::fromStdString(green::nameRuleWords(kMaxNameLength)));
    return {};
}

NetworkDialog::NetworkDialog(NetworkMatch& match, QWidget* parent) : QDialog(parent), match_(match)
{
    setObjectName(QStringLiteral("NetworkDialog"));
    setWindowTitle(QStringLiteral(" Network Match"));
    auto* layout = new QVBoxLayout(this);

    auto* nameRow = new QFormLayout;
    nameEdit = new QLineEdit(preferences::networkName(), this);
    nameEdit->setObjectName(QStringLiteral("nameEdit"));
    nameEdit->setMaxLength(kMaxNameLength);
    nameRow->addRow(QStringLiteral("Your name:"), nameEdit);
    layout->addLayout(nameRow);

    tabs = new QTabWidget(this);
    layout->addWidget(tabs);

    // ---- Host ----
    auto* hostPage = new QWidget(tabs);
    auto* hostForm = new QFormLayout(hostPage);
    formatBox = new QComboBox(hostPage);
    formatBox->setObjectName(QStringLiteral("formatBox"));
    for (const green::FormatRules& f : green::kFormats)
        formatBox->addItem(qs(f.word));
    // Each saved choice is clamped into its widget's range, so a bad or stale preference still
    // selects a valid value; shots default to 11.
    formatBox->setCurrentIndex(std::clamp(preferences::networkChoice("format", 0), 0, 3));
    shotsBox = new QSpinBox(hostPage);
    shotsBox->setObjectName(QStringLiteral("shotsBox"));
    shotsBox->setRange(1, 25);
    shotsBox->setValue(std::clamp(preferences::networkChoice("shots", 11), 1, 25));
    knockBox = new QCheckBox(QStringLiteral("Bowls knock each other"), hostPage);
    knockBox->setObjectName(QStringLiteral("knockBox"));
    knockBox->setChecked(preferences::networkChoice("knock", 1) != 0);
    watchersBox = new QCheckBox(QStringLiteral("Others may watch (up to 8)"), hostPage);
    watchersBox->setObjectName(QStringLiteral("watchersBox"));
    watchersBox->setChecked(preferences::networkChoice("watchers", 0) != 0);
    hostPortBox = new QSpinBox(hostPage);
    hostPortBox->setObjectName(QStringLiteral("hostPortBox"));
    // The host's port may be 0, while the join port box below starts at 1.
    hostPortBox->setRange(0, 65535);
    hostPortBox->setValue(std::clamp(preferences::networkChoice("hostPort", kDefaultPort), 0, 65535));
    hostButton = new QPushButton(QStringLiteral("Host"), hostPage);
    hostButton->setObjectName(QStringLiteral("hostButton"));
    hostInfo = plainLabel(hostPage, "hostInfo");
    hostForm->addRow(QStringLiteral("Format:"), formatBox);
    hostForm->addRow(QStringLiteral("Shots to win:"), shotsBox);
    hostForm->addRow(QString(), knockBox);
    hostForm->addRow(QString(), watchersBox);
    hostForm->addRow(QStringLiteral("Port:"), hostPortBox);
    hostForm->addRow(QString(), hostButton);
    hostForm->addRow(hostInfo);
    tabs->addTab(hostPage, QStringLiteral("Host"));

    // ---- Join ----
    auto* joinPage = new QWidget(tabs);
    auto* joinLayout = new QVBoxLayout(joinPage);
    joinLayout->addWidget(new QLabel(QStringLiteral("Games on the local network:"), joinPage));
    gamesList = new QListWidget(joinPage);
    gamesList->setObjectName(QStringLiteral("gamesList"));
    joinLayout->addWidget(gamesList);
    browseInfo = plainLabel(joinPage, "browseInfo");
    joinLayout->addWidget(browseInfo);
    auto* joinForm = new QFormLayout;
    addressEdit = new QLineEdit(preferences::networkAddress(), joinPage);
    addressEdit->setObjectName(QStringLiteral("addressEdit"));
    joinPortBox = new QSpinBox(joinPage);
    joinPortBox->setObjectName(QStringLiteral("joinPortBox"));
    joinPortBox->setRange(1, 65535);
    joinPortBox->setValue(std::clamp(preferences::networkChoice("joinPort", kDefaultPort), 1, 65535));
    codeEdit = new QLineEdit(joinPage);
    codeEdit->setObjectName(QStringLiteral("codeEdit"));
    // Typing is capped at kJoinCodeLength; readJoinTab still checks that the trimmed text has
    // exactly that length.
    codeEdit->setMaxLength(kJoinCodeLength);
    joinForm->addRow(QStringLiteral("Host name or address:"), addressEdit);
    joinForm->addRow(QStringLiteral("Port:"), joinPortBox);
    joinForm->addRow(QStringLiteral("Join code:"), codeEdit);
    joinLayout->addLayout(joinForm);
    joinButton = new QPushButton(QStringLiteral("Join"), joinPage);
    joinButton->setObjectName(QStringLiteral("joinButton"));
    watchButton = new QPushButton(QStringLiteral("Only Watch"), joinPage);
    watchButton->setObjectName(QStringLiteral("watchButton"));
    watchButton->setToolTip(QStringLiteral("Follow the match and chat; the host must allow watchers"));
    auto* joinButtons = new QHBoxLayout;
    joinButtons->addWidget(joinButton, 1);
    joinButtons->addWidget(watchButton, 1);
    joinLayout->addLayout(joinButtons);
    joinInfo = plainLabel(joinPage, "joinInfo");
    joinLayout->addWidget(joinInfo);
    tabs->addTab(joinPage, QStringLiteral("Join"));

    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);

    connect(hostButton, &QPushButton::clicked, this, &NetworkDialog::host);
    connect(joinButton, &QPushButton::clicked, this, &NetworkDialog::join);
    connect(watchButton, &QPushButton::clicked, this, &NetworkDialog::watch);
    connect(cancelButton, &QPushButton::clicked, this, &NetworkDialog::reject);
    connect(gamesList, &QListWidget::currentRowChanged, this, &NetworkDialog::pickGame);
    connect(&match_, &NetworkMatch::listening, this, &NetworkDialog::onListening);
    // While the host waits, its person reads of a guesser here; once the
    // match is on, the panel's status line says it.
    connect(&match_, &NetworkMatch::guessing, this, [this](const QString& text) {
        // Appended below the waiting text with a blank line between, so the address, port and code
        // stay on show.
        hostInfo->setText(hostInfo->text() + QStringLiteral("\n\n") + text);
    });
    // Once the match begins, accept closes the dialog and the match goes on without it.
    connect(&match_, &NetworkMatch::began, this, &QDialog::accept);
    connect(&match_, &NetworkMatch::ended, this, &NetworkDialog::onEnded);

    browser_ = std::make_unique<Browser>();
    connect(browser_.get(), &Browser::found, this, &NetworkDialog::addGame);
    connect(browser_.get(), &Browser::changed, this, &NetworkDialog::addGame);
    connect(browser_.get(), &Browser::lost, this, &NetworkDialog::removeGame);
    connect(browser_.get(), &Browser::availabilityChanged, this,
            [this](bool available, const QString& reason) { browseInfo->setText(available ? QString() : reason); });
    // When browsing cannot start, its reason fills the list's info line; availabilityChanged can
    // later clear or replace it.
    if (!browser_->start())
        browseInfo->setText(browser_->reason());
}

NetworkDialog::~NetworkDialog() = default;

void NetworkDialog::setBusy(bool busy)
{
    busy_ = busy;
    // Cancel is left out, so an attempt can always be called off.
    for (QWidget* w : std::initializer_list<QWidget*>{nameEdit, formatBox, shotsBox, knockBox, watchersBox,
                                                      hostPortBox, hostButton, gamesList, addressEdit, joinPortBox,
                                                      codeEdit, joinButton, watchButton})
        w->setEnabled(!busy);
    // Locking the tab bar keeps the current tab the one the attempt came from, which onEnded reads
    // to tell hosting from joining.
    tabs->tabBar()->setEnabled(!busy);
}

void NetworkDialog::host()
{
    const QString name = nameEdit->text().trimmed();
    if (const QString why = nameProblem(name); !why.isEmpty()) {
        hostInfo->setText(why);
        return;
    }
    // Choices are saved before the start, so they are kept even when hosting fails.
    preferences::setNetworkName(name);
    preferences::setNetworkChoice("format", formatBox->currentIndex());
    preferences::setNetworkChoice("shots", shotsBox->value());
    preferences::setNetworkChoice("knock", knockBox->isChecked() ? 1 : 0);
    preferences::setNetworkChoice("watchers", watchersBox->isChecked() ? 1 : 0);
    preferences::setNetworkChoice("hostPort", hostPortBox->value());
    PeerOptions o;
    o.host = true;
    o.port = hostPortBox->value();
    o.name = name.toStdString();
    // Clamped again, so an empty box's index of -1 still reads the first format.
    o.setup.format = green::kFormats[std::clamp(formatBox->currentIndex(), 0, 3)].format;
    o.setup.shots = shotsBox->value();
    o.setup.interact = knockBox->isChecked();
    o.allowWatchers = watchersBox->isChecked();
    // Colours come only from preferences, 1 and 5 when none is saved; the dialog has no widget for
    // them.
    o.setup.colour1 = preferences::networkChoice("colour1", 1);
    o.setup.colour2 = preferences::networkChoice("colour2", 5);
    // Busy before the start, so started() can unlock the dialog when the start fails at once.
    setBusy(true);
    started(match_.start(o), hostInfo, QStringLiteral("The game cannot be hosted: %1"));
}

void NetworkDialog::onListening(int port, const QString& code)
{
    QString text = QStringLiteral("This machine: %1\nPort: %2\nJoin code: %3\n\nWaiting for a player...")
                       .arg(addressesOfThisMachine())
                       .arg(port)
                       .arg(code);
    GameOffer offer;
    offer.protocol = kProtocolVersion;
    offer.person = nameEdit->text().trimmed().toStdString();
    offer.format = green::kFormats[std::clamp(formatBox->currentIndex(), 0, 3)].format;
    offer.shotsToWin = shotsBox->value();
    offer.interact = knockBox->isChecked();
    // A new Publisher replaces any earlier one; a listing that fails only adds its reason to the
    // text, and the host keeps waiting.
    publisher_ = std::make_unique<Publisher>();
    const QString service = QString::fromStdString(
        serviceNameFor(offer.person, QHostInfo::localHostName().toStdString()));
    if (!publisher_->publish(service, static_cast<quint16>(port), offer))
        text += QStringLiteral("\n\nThe game is not listed on the local network: %1").arg(publisher_->reason());
    hostInfo->setText(text);
}

bool NetworkDialog::readJoinTab(std::string& name, QString& address, int& port, std::string& code)
{
    const QString person = nameEdit->text().trimmed();
    if (const QString why = nameProblem(person); !why.isEmpty()) {
        joinInfo->setText(why);
        return false;
    }
    address = addressEdit->text().trimmed();
    if (address.isEmpty()) {
        joinInfo->setText(QStringLiteral("Choose a game from the list or type the host's name or address."));
        return false;
    }
    // Upper-cased, so a code typed in lower case still counts; the length check is on the trimmed
    // text.
    const QString typed = codeEdit->text().trimmed().toUpper();
    if (typed.size() != kJoinCodeLength) {
        joinInfo->setText(QStringLiteral("The join code has %1 characters; the host shows it.").arg(kJoinCodeLength));
        return false;
    }
    // Preferences and the out-parameters change only after every check passes; on false they are
    // left as they were.
    preferences::setNetworkName(person);
    preferences::setNetworkAddress(address);
    preferences::setNetworkChoice("joinPort", joinPortBox->value());
    name = person.toStdString();
    port = joinPortBox->value();
    code = typed.toStdString();
    return true;
}

void NetworkDialog::join()
{
    PeerOptions o;
    if (!readJoinTab(o.name, o.address, o.port, o.code))
        return;
    o.host = false;
    setBusy(true);
    joinInfo->setText(QStringLiteral("Joining %1...").arg(o.address));
    started(match_.start(o), joinInfo, QStringLiteral("Cannot join: %1"));
}

void NetworkDialog::watch()
{
    // A watch reads the same name, address, port and code from the Join tab as a join does.
    WatcherOptions o;
    if (!readJoinTab(o.name, o.address, o.port, o.code))
        return;
    setBusy(true);
    joinInfo->setText(QStringLiteral("Joining %1 to watch...").arg(o.address));
    started(match_.watch(o), joinInfo, QStringLiteral("Cannot join: %1"));
}

void NetworkDialog::started(const std::string& why, QLabel* info, const QString& told)
{
    // Empty means the attempt is under way: the dialog stays busy until began or ended arrives.
    if (why.empty())
        return;
    // The inputs come back so the person can change them and try again.
    setBusy(false);
    info->setText(told.arg(QString::fromStdString(why)));
}

void NetworkDialog::onEnded()
{
    // A match that ends as soon as it is laid out is the main window's to end.
    if (match_.matchShown())
        return;
    // Refused, or the host could not be reached: the person may try again.
    const bool hosting = tabs->currentIndex() == 0;
    // The outcome message is put in the person's words, the other side called "the player" when
    // hosting and "the host" when joining.
    const QString why = NetworkMatch::inPlayersWords(match_.outcomeMessage(), hosting ? QStringLiteral("the player")
                                                                                        : QStringLiteral("the host"));
    // The match is closed and the Publisher dropped before the inputs unlock for another attempt.
    match_.close();
    publisher_.reset();
    setBusy(false);
    (hosting ? hostInfo : joinInfo)->setText(why);
}

void NetworkDialog::addGame(const FoundGame& game)
{
    // This machine's own hosted game is never listed.
    if (game.ownGame)
        return;
    QString text;
    // For host den, person P, format word W, 11 shots and knocking off, the line reads "den - P, W
    // to 11 shots, no knocking".
    if (game.offer)
        text = QStringLiteral("%1 - %2, %3 to %4 shots%5")
                   .arg(game.hostName, QString::fromStdString(game.offer->person),
                        qs(green::rulesOf(game.offer->format).word))
                   .arg(game.offer->shotsToWin)
                   .arg(game.offer->interact ? QString() : QStringLiteral(", no knocking"));
    else
        text = QStringLiteral("%1 - cannot be joined: %2").arg(game.hostName, game.problem);
    // Items are matched by service name in Qt::UserRole, so found and changed for one service
    // update a single item; roles +1 to +3 hold its address, port and whether it can be joined.
    for (int i = 0; i < gamesList->count(); ++i) {
        QListWidgetItem* item = gamesList->item(i);
        if (item->data(Qt::UserRole).toString() == game.service) {
            item->setText(text);
            item->setData(Qt::UserRole + 1, game.address.toString());
            item->setData(Qt::UserRole + 2, game.port);
            item->setData(Qt::UserRole + 3, game.offer.has_value());
            return;
        }
    }
    auto* item = new QListWidgetItem(text, gamesList);
    item->setData(Qt::UserRole, game.service);
    item->setData(Qt::UserRole + 1, game.address.toString());
    item->setData(Qt::UserRole + 2, game.port);
    item->setData(Qt::UserRole + 3, game.offer.has_value());
}

void NetworkDialog::removeGame(const QString& service)
{
    // Walks backwards so takeItem does not shift the rows still to be checked; takeItem gives the
    // item up and delete frees it.
    for (int i = gamesList->count() - 1; i >= 0; --i)
        if (gamesList->item(i)->data(Qt::UserRole).toString() == service)
            delete gamesList->takeItem(i);
}

void NetworkDialog::pickGame()
{
    const QListWidgetItem* item = gamesList->currentItem();
    // An entry with no offer cannot be joined, so it leaves the fields alone.
    if (!item || !item->data(Qt::UserRole + 3).toBool())
        return;
    addressEdit->setText(item->data(Qt::UserRole + 1).toString());
    joinPortBox->setValue(item->data(Qt::UserRole + 2).toInt());
    // The code is never listed, so it is the one field left to type.
    codeEdit->setFocus();
}

void NetworkDialog::reject()
{
    // Cancel stops listening or joining; a match already laid out stays.
    if (!match_.matchShown())
        match_.close();
    // Reached by Cancel, and by Esc or closing the window since QDialog routes those to reject;
    // the Publisher is dropped whether or not a match is shown.
    publisher_.reset();
    QDialog::reject();
}

}  // namespace kestamo::net
