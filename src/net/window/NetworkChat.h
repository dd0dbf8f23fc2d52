#pragma once
// The chat of a network match, under its panel on the grass: the last few
// lines said, and a line to type into that is shown only while open, so that
// the green keeps its keys the rest of the time.
#include <QFrame>
#include <QStringList>

#include <functional>
#include <string>

class QLabel;
class QLineEdit;

namespace kestamo::net {

class NetworkChat : public QFrame {
    Q_OBJECT
public:
    // Lines kept on show.
    static constexpr int kShownLines = 4;

    explicit NetworkChat(QWidget* parent);

    // Sends a line; empty when it went, or why not, in words.
    std::function<std::string(const std::string&)> send;
    // Where the keys go back once the line closes.
    QWidget* keysHome = nullptr;

    void open();
    void closeLine();
    bool isOpen() const;
    // A line said by anyone in the match, this side's own included.
    void said(const QString& name, const QString& text);
    // Why a line was not sent, or anything else the chat area should say.
    void note(const QString& text);
    void clear();
    // The keys of `w` are the chat's own, not the green's.
    bool ownsKeys(const QObject* w) const;

    QLabel* linesLabel = nullptr;
    QLineEdit* edit = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sendLine();
    void showLines();

    QStringList lines_;
};

}  // namespace kestamo::net
