/*
 * Sends each file choice to a scripted answerer when one is installed. Otherwise it opens the Qt
 * open or save dialog, starting in the documents folder.
 */
#include "platform/FileChooser.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace kestamo {

namespace {
FileChooser::Answerer& answerer()
{
    // One answerer per process, empty until setAnswerer installs one.
    static FileChooser::Answerer a;
    return a;
}
QString startFolder()
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the documents folder does not exist.
    return QDir(docs).exists() ? docs : QDir::homePath();
}
}  // namespace

QString FileChooser::open(QWidget* owner, const QString& title, const QString& filter)
{
    if (answerer())
        return answerer()(FileChoice::Open, title, QString());
    return QFileDialog::getOpenFileName(owner, title, startFolder(), filter);
}

QString FileChooser::save(QWidget* owner, const QString& title, const QString& suggested, const QString& filter)
{
    if (answerer())
        return answerer()(FileChoice::Save, title, suggested);
    // The suggested name is joined to the start folder, so "game.txt" becomes that folder's
    // game.txt.
    return QFileDialog::getSaveFileName(owner, title, QDir(startFolder()).filePath(suggested), filter);
}

void FileChooser::setAnswerer(Answerer a)
{
    answerer() = std::move(a);
}

}  // namespace kestamo
