// The demo's ticket receivers, news items and order files (see DemoSupport.h).
#include "DemoSupport.h"

#include "platform/uExceptions.h"
#include "platform/uFileSave.h"

#include <QDate>
#include <QDateTime>
#include <QDir>

namespace
{

using Json = nlohmann::ordered_json;

// Turns a failed write into an exception, so the callers below need no checks. The target folder
// must already exist.
void Write(const QString &FileName, const QByteArray &Data)
{
    if (!WriteFileAtomically(FileName, Data))
        throw EFileError(QString("Не удалось записать файл %1").arg(FileName));
}

// Builds twelve dated items from the table and one special item with its own id. The dates are
// counted back from the current time, so the news looks recent whenever the demo is generated.
Json DemoNewsItems()
{
    struct TItem {
        const char *Title;
        const char *Short;
        const char *Text;
    };
    // Title, Short and Text are UTF-8. Two entries have an empty Short, so the data also covers
    // items without a summary.
    const TItem Items[] = {
        {"Обновлён каталог товаров", "<p>В каталог добавлено более 100 новых позиций.</p>",
         "<p>В каталог добавлено более 100 новых позиций: канцелярия, бытовая химия и текстиль.</p>"},
        {"График работы в праздничные дни", "<p>Склад работает без выходных.</p>",
         "<p>Склад в Москве работает без выходных, склады в Санкт-Петербурге и Екатеринбурге — по будням с 9:00 "
         "до 18:00.</p>"},
        {"Бонусная программа", "<p>Оплачивайте заказы бонусами.</p>",
         "<p>За каждый заказ начисляются бонусы, которыми можно оплатить следующий заказ целиком.</p>"},
        {"Новая линейка бумаги", "<p>Бумага для принтеров пяти плотностей.</p>",
         "<p>Бумага плотностью от 65 до 160 г/м² теперь есть на складе. Подробности — на "
         "<a href=\"https://www.example.com/paper\">сайте</a>.</p>"},
        {"Доставка по области", "<p>Бесплатная доставка от 30 000 ₽.</p>",
         "<p>Заказы от 30 000 ₽ доставляем по области бесплатно.</p>"},
        {"Скидки на бытовую химию", "", "<p>До конца месяца — скидка 10% на бытовую химию.</p>"},
        {"Изменение цен на текстиль", "<p>Цены на текстиль изменятся с начала месяца.</p>",
         "<p>Обновлённый прайс-лист придёт вместе со следующим обновлением каталога.</p>"},
        {"Склад в Казани", "<p>Открыт новый склад.</p>",
         "<p>Новый склад в Казани принимает заказы с понедельника.</p>"},
        {"Вебинар для дилеров", "<p>Расскажем о новой программе.</p>",
         "<p>Вебинар пройдёт в четверг в 11:00 по московскому времени.</p>"},
        {"Упаковка из переработанного картона", "", "<p>Вся упаковка теперь из переработанного картона.</p>"},
        {"Сертификаты качества", "<p>Сертификаты доступны по запросу.</p>",
         "<p>Сертификаты на товары можно запросить через раздел «Контакты».</p>"},
        {"Новый способ оплаты", "<p>Оплата картой при получении.</p>",
         "<p>Теперь заказы можно оплатить картой при получении.</p>"},
    };
    Json Rows = Json::array();
    // Read once, so that all the dates share one time of day and keep exact distances.
    const QDateTime Now = QDateTime::currentDateTime();
    const int Count = int(std::size(Items));
    // With twelve items, the first is dated 36 days back (-3 * 12) and the last 3 days back (-3 *
    // 1). Adding an entry moves the earlier ones three days further back.
    for (int I = 0; I < Count; ++I) {
        // One item a few days apart each, the newest first in the list.
        const QString Date = Now.addDays(-3 * (Count - I)).toString("dd.MM.yyyy HH:mm:ss");
        // Ids run from 1 to 12, and the categories alternate between 1 and 2, starting with 1. The
        // texts go in as HTML, the dates as day.month.year strings.
        Rows.push_back({{"_id", I + 1},
                        {"category_id", 1 + I % 2},
                        {"title", Items[I].Title},
                        {"date_added", Date.toStdString()},
                        {"date_modify", Date.toStdString()},
                        {"description", Items[I].Text},
                        {"short_description", Items[I].Short}});
    }
    const QString Today = Now.toString("dd.MM.yyyy HH:mm:ss");
    // Id 100 leaves room after the numbered items. Its date_added is text that does not name a
    // usable calendar day, so a reader must cope with that; date_modify holds the current time.
    Rows.push_back({{"_id", 100},
                    {"category_id", 1},
                    {"title", "Важно: смена банковских реквизитов"},
                    {"date_added", "30.11.-0001 00:00:00"},
                    {"date_modify", Today.toStdString()},
                    {"description", "<p>С 1 числа следующего месяца изменятся банковские реквизиты поставщика. "
                                    "Новые реквизиты будут в счетах.</p>"},
                    {"short_description", "<p>Проверьте реквизиты в счетах.</p>"}});
    return Rows;
}

} // namespace

// The attached files are written first and support.json last, so the JSON is not written unless
// every file it names was. A failure on the way raises and leaves the files already written in
// place.
void WriteDemoSupport(const QString &Dir)
{
    // mkpath creates Dir as well when needed and succeeds if the folder already exists.
    if (!QDir().mkpath(Dir + "/files"))
        throw EFileError(QString("Не удалось создать папку %1/files").arg(Dir));
    struct TFile {
        int DownloadId;
        const char *Name;
        const char *Path;
        QByteArray Data;
    };
    // Name is what the client is shown, Path is where the file lies relative to Dir, and the two
    // differ. The CSV starts with the UTF-8 byte order mark, by which spreadsheet programs
    // recognise the encoding of the Cyrillic headings.
    const TFile Files[] = {
        {701, "Счёт 10001.csv", "files/invoice-10001.csv",
         QByteArray("\xEF\xBB\xBF") + "Номер;Наименование;Количество;Цена\r\n"
                                      "100001;Бумага А4;10;350\r\n100002;Ручка шариковая;50;25\r\n"},
        {702, "Акт сверки.txt", "files/act-702.txt",
         "Акт сверки взаимных расчетов\r\nСальдо на начало периода: 0,00\r\nСальдо на конец периода: 0,00\r\n"},
    };
    Json FileList = Json::array();
    Json Events = Json::array();
    const std::string Today = QDate::currentDate().toString("dd.MM.yyyy").toStdString();
    // Each entry yields a file on disk, a line in the file list and an event; download_id ties the
    // last two together.
    for (const TFile &File : Files) {
        Write(Dir + "/" + File.Path, File.Data);
        FileList.push_back({{"download_id", File.DownloadId}, {"filename", File.Name}, {"path", File.Path}});
        // The type is a string while the ids are numbers. The size counts bytes, not characters: a
        // Cyrillic letter takes two in UTF-8. The day is today's, but the time is fixed.
        Events.push_back({{"sync_type", "102"},
                          {"sync_date", Today},
                          {"sync_time", "09:05:00"},
                          {"order_id", 0},
                          {"download_id", File.DownloadId},
                          {"filename", File.Name},
                          {"filesize", File.Data.size()}});
    }
    Json Support;
    // The inner lists of pairs become JSON objects. Ids and the select flag are strings; the third
    // receiver has select "0", so both values occur.
    Support["receivers"] = Json::array({{{"id", "1"}, {"name", "Отдел продаж"}, {"select", "1"}},
                                        {{"id", "2"}, {"name", "Бухгалтерия"}, {"select", "1"}},
                                        {{"id", "3"}, {"name", "Архив"}, {"select", "0"}}});
    Support["auto_reply"] = true;
    Support["news"] = DemoNewsItems();
    // Must name the categories that DemoNewsItems() assigns; a third category there has to be
    // added here too.
    Support["news_categories"] = "1,2";
    Support["files"] = std::move(FileList);
    Support["sync_events"] = std::move(Events);
    Write(Dir + "/support.json", QByteArray::fromStdString(Support.dump(2)));
}
