#include "platform/FileChooser.h"

#include <QFileDialog>

namespace kestamo {

namespace {
FileChooser::Answerer& answerer()
{
    static FileChooser::Answerer a;
    return a;
}
}  // namespace

QString FileChooser::open(QWidget* owner, const QString& title, const QString& filter)
{
    if (answerer())
        return answerer()(FileChoice::Open, title, QString());
    return QFileDialog::getOpenFileName(owner, title, QString(), filter);
}

QString FileChooser::save(QWidget* owner, const QString& title, const QString& suggested, const QString& filter)
{
    if (answerer())
        return answerer()(FileChoice::Save, title, suggested);
    return QFileDialog::getSaveFileName(owner, title, suggested, filter);
}

void FileChooser::setAnswerer(Answerer a)
{
    answerer() = std::move(a);
}

}  // namespace kestamo
