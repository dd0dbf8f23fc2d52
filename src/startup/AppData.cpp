#include "startup/AppData.h"

#include <QString>
#include <memory>

#include "platform/MessageBox.h"

namespace kestamo {

namespace {
std::unique_ptr<store::DataStore>& current()
{
    static std::unique_ptr<store::DataStore> s;
    return s;
}

bool& broken()
{
    static bool b = false;
    return b;
}
}  // namespace

store::DataStore& dataStore()
{
    if (!current())
        current() = std::make_unique<store::DataStore>(std::filesystem::path("."));
    return *current();
}

void setDataFolder(const std::filesystem::path& folder)
{
    current() = std::make_unique<store::DataStore>(folder);
    broken() = false;
}

void setDataFolderBroken(bool b)
{
    broken() = b;
}

bool dataFolderBroken()
{
    return broken();
}

void reportDataError(QWidget* owner, const store::StoreError& error)
{
    if (broken())
        return;
    MessageBox::show(owner, QStringLiteral("Kestamo data"),
                     QStringLiteral("Kestamo could not keep its data:\n%1\n\n"
                                    "The game goes on, but this change was not saved.")
                         .arg(QString::fromLocal8Bit(error.what())));
}

}  // namespace kestamo
