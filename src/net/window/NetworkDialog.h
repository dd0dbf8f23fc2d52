#pragma once
// File > Network Match...: host a game (name, format, shots, knocking; then
// this machine's addresses, the port and the join code while it waits) or
// join one from the games found on the local network or an address typed in.
// It starts the match on the given NetworkMatch and closes once the match is
// laid out on the green; Cancel stops listening or joining.
#include <QDialog>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace kestamo::net {

class Browser;
class NetworkMatch;
class Publisher;
struct FoundGame;

class NetworkDialog : public QDialog {
    Q_OBJECT
public:
    NetworkDialog(NetworkMatch& match, QWidget* parent);
    ~NetworkDialog() override;

    // The person's name, checked as the handshake checks it; empty when good.
    static QString nameProblem(const QString& name);
    // A label of words from the network or a file: never read as markup.
    static QLabel* plainLabel(QWidget* parent, const char* name);

    QTabWidget* tabs = nullptr;
    QLineEdit* nameEdit = nullptr;
    // Host
    QComboBox* formatBox = nullptr;
    QSpinBox* shotsBox = nullptr;
    QCheckBox* knockBox = nullptr;
    // Off at first: others with the join code may watch.
    QCheckBox* watchersBox = nullptr;
    QSpinBox* hostPortBox = nullptr;
    QPushButton* hostButton = nullptr;
    QLabel* hostInfo = nullptr;
    // Join
    QListWidget* gamesList = nullptr;
    QLabel* browseInfo = nullptr;
    QLineEdit* addressEdit = nullptr;
    QSpinBox* joinPortBox = nullptr;
    QLineEdit* codeEdit = nullptr;
    QPushButton* joinButton = nullptr;
    // The same game, only watched: nothing this machine sends moves it.
    QPushButton* watchButton = nullptr;
    QLabel* joinInfo = nullptr;
    QPushButton* cancelButton = nullptr;

    void host();
    void join();
    void watch();

protected:
    void reject() override;

private:
    void onListening(int port, const QString& code);
    void onEnded();
    void addGame(const FoundGame& game);
    void removeGame(const QString& service);
    void pickGame();
    void setBusy(bool busy);
    // The Join tab's name, address, port and code, checked and the name
    // remembered; false with the reason shown when one will not do.
    bool readJoinTab(std::string& name, QString& address, int& port, std::string& code);
    // After a start: busy no more, and `told` with why, when it did not.
    void started(const std::string& why, QLabel* info, const QString& told);

    NetworkMatch& match_;
    std::unique_ptr<Publisher> publisher_;
    std::unique_ptr<Browser> browser_;
    bool busy_ = false;
};

}  // namespace kestamo::net
