// The demo's support data served by the exchange server: receivers, news, order files and the device events that
// announce the files.
#include "DemoSupport.h"
#include "ExchangeServer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <httplib.h>

using exchange::TExchangeServer;
using nlohmann::ordered_json;

namespace
{

// Posts the form fields in order and reads the JSON answer.
ordered_json Post(TExchangeServer &Server, const std::vector<std::pair<std::string, std::string>> &Fields)
{
    httplib::Client Client("127.0.0.1", Server.Port());
    // The fields travel as multipart form items with neither a file name nor a content type, in
    // the order the caller lists them.
    httplib::MultipartFormDataItems Items;
    for (const auto &[Name, Value] : Fields)
        Items.push_back({Name, Value, "", ""});
    const auto Result = Client.Post("/index.php?route=update/exchange2", Items);
    // A request without an answer gives a null value, and a body that isn't JSON gives a discarded
    // one, since exceptions are switched off.
    return Result ? ordered_json::parse(Result->body, nullptr, false) : ordered_json();
}

TEST(DemoSupport, ServerAnswersWithTheDemosReceiversNewsFilesAndEvents)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    WriteDemoSupport(Dir.path());
    TExchangeServer Server;
    // The support data is loaded before the server starts and the device registers, so it is in
    // place when the first request comes.
    ASSERT_TRUE(Server.Support().LoadFile(Dir.filePath("support.json").toStdString(), Server));
    Server.Start();
    // The id goes into the device's requests and into TokenFor, which makes a token for one device
    // and one action. Each task below therefore asks for its own.
    const int Id = Server.RegisterDevice("UID", "WINDOWS");
    const std::string IdText = std::to_string(Id);

    const auto Receivers = Post(Server, {{"task", "get_ticket_receiver"},
                                         {"pass", "demo-key"},
                                         {"dev_id", IdText},
                                         {"dev_token", Server.TokenFor(Id, "ticket_receiver")}});
    ASSERT_EQ(Receivers["ticket_receiver"].size(), 3u);
    EXPECT_EQ(Receivers["ticket_receiver"][2]["select"], "0");

    // News is asked for with device 0 and an empty token, so a client that hasn't registered must
    // get it too.
    const auto News = Post(Server, {{"task", "news_list"},
                                    {"pass", "demo-key"},
                                    {"dev_id", "0"},
                                    {"dev_token", ""},
                                    {"last_update", ""},
                                    {"list_start", "0"},
                                    {"list_limit", "10"}});
    // The total counts the whole list, while the page is cut to list_limit: 13 news items, of
    // which 10 are sent.
    EXPECT_EQ(News["total"], 13);
    EXPECT_EQ(News["table_data"].size(), 10u);
    EXPECT_EQ(News["tag_data"], "1,2");

    const auto Sync = Post(Server, {{"task", "device_sync"},
                                    {"pass", "demo-key"},
                                    {"dev_id", IdText},
                                    {"dev_token", Server.TokenFor(Id, "device_sync")}});
    ASSERT_EQ(Sync["sync_data"].size(), 2u);
    const auto &File = Sync["sync_data"][0];
    EXPECT_EQ(File["sync_type"], "102");

    httplib::Client Client("127.0.0.1", Server.Port());
    const std::string Name = File["filename"];
    // The address names the file by its numeric download_id, but the token is made for the action
    // joined with the file's name. Both come from the event, so it must carry enough to fetch the
    // file.
    const std::string Target = "/index.php?route=update/exchange2/get_file_download&pass=demo-key&file_id=" +
                               std::to_string(int(File["download_id"])) + "&dev_id=" + IdText +
                               "&dev_token=" + Server.TokenFor(Id, "get_file_download_" + Name);
    const auto Download = Client.Get(Target);
    ASSERT_TRUE(Download);
    EXPECT_EQ(Download->status, 200);
    // The size announced in the event must match the bytes received.
    EXPECT_EQ(int(Download->body.size()), int(File["filesize"]));
}

} // namespace
