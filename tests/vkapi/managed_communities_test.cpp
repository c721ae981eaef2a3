// The user's communities by name: VK's list against the stand-in, kept per VK user, their
// avatars fetched only from the hosts allowed, and the editor's picker.

#include "vkapi/managed_communities.h"
#include "common/community_file.h"
#include "common/community_names.h"
#include "common/user_communities.h"
#include "publish/community_list_refresh.h"
#include "ui/editor/community_picker.h"
#include "vkapi/standin_fixture.h"

#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalSpy>

namespace {

using vkstandin::ManagedCommunity;

class ManagedCommunitiesTest : public StandinTest {
protected:
    void WaitFor(CommunityListRefresh& refresh) {
        QElapsedTimer timer;
        timer.start();
        while (refresh.IsBusy() && timer.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QString token = QStringLiteral("vk1.a.standin-token");
};

TEST_F(ManagedCommunitiesTest, VKListsTheCommunitiesTheUserAdministersOrEdits) {
    standin->SetManagedCommunities({{123, "Кофейня на углу", "coffee_corner", "admin", {}},
                                    {456, "Городские новости", "city_news", "editor", {}},
                                    {789, "Только модерирую", "moder", "moderator", {}}});
    const TManagedCommunities answer = AskManagedCommunities(token, {5, 5});
    ASSERT_EQ(answer.outcome, TManagedCommunities::Known) << answer.error.toStdString();
    EXPECT_EQ(answer.userId, "1234");
    ASSERT_EQ(answer.communities.size(), 2u);
    EXPECT_EQ(answer.communities[0].name, "Кофейня на углу");
    EXPECT_EQ(answer.communities[0].role, "admin");
    EXPECT_EQ(answer.communities[1].screenName, "city_news");
    EXPECT_EQ(answer.communities[1].role, "editor");
    const auto asked = standin->Requests("/method/groups.get");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Param("filter"), "admin,editor");
    EXPECT_EQ(asked[0].Param("extended"), "1");

    // Without the `groups` right VK refuses; offline nothing answers.
    standin->SetGrantedRights(vkstandin::rights::kWall | vkstandin::rights::kPhotos);
    EXPECT_EQ(AskManagedCommunities(token, {5, 5}).outcome, TManagedCommunities::Refused);
    standin->Stop();
    EXPECT_EQ(AskManagedCommunities(token, {2, 2}).outcome, TManagedCommunities::NoAnswer);
}

TEST_F(ManagedCommunitiesTest, AvatarsComeOnlyOverHttpsFromTheHostsAllowedAndSmall) {
    const QString host = QString::fromStdString(standin->HttpsHost());
    QString error;
    EXPECT_TRUE(FetchAvatar("https://" + host + "/avatar/123.png", &error).startsWith("\x89PNG"))
        << error.toStdString();
    const QStringList refused = {
        "http://" + QString::fromStdString(standin->HttpHost()) + "/avatar/123.png",
        "https://127.0.0.2:" + QString::number(standin->HttpsPort()) + "/avatar/123.png",
        "https://user@" + host + "/avatar/123.png",
        "file:///etc/passwd",
        "",
    };
    for (const QString& url : refused) {
        EXPECT_TRUE(FetchAvatar(url, &error).isEmpty()) << url.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(standin->Requests("/avatar/123.png").size(), 1u);  // the refused went nowhere
    standin->SetAvatarSize(300 * 1024);
    EXPECT_TRUE(FetchAvatar("https://" + host + "/avatar/123.png", &error).isEmpty());
    EXPECT_TRUE(error.contains("256")) << error.toStdString();
    // "*.domain" stands for the hosts below it, on the standard port only.
    const QStringList vk = {"*.userapi.com"};
    EXPECT_TRUE(AvatarUrlAllowed("https://sun9-1.userapi.com/s/v1/a.jpg", vk));
    EXPECT_FALSE(AvatarUrlAllowed("https://userapi.com/a.jpg", vk));
    EXPECT_FALSE(AvatarUrlAllowed("https://evil-userapi.com/a.jpg", vk));
    EXPECT_FALSE(AvatarUrlAllowed("https://sun9-1.userapi.com:8443/a.jpg", vk));
}

TEST_F(ManagedCommunitiesTest, EachAccountHasItsListAndTheEditorOffersTheCurrentOne) {
    CommunityListRefresh refresh;
    QSignalSpy refreshed(&refresh, &CommunityListRefresh::refreshed);
    refresh.Refresh(token);
    WaitFor(refresh);
    ASSERT_EQ(refreshed.count(), 1);
    EXPECT_EQ(refreshed[0][1].toString(), QString());
    EXPECT_EQ(usercommunities::CurrentUser(), "1234");
    ASSERT_EQ(usercommunities::CurrentList().size(), 2u);
    EXPECT_EQ(TCommunityNames::Instance().NameOf("456"), "Городские новости");
    EXPECT_TRUE(QFileInfo::exists(usercommunities::AvatarFile("123")));
    EXPECT_FALSE(usercommunities::NeedsRefresh(QDateTime::currentDateTime()));
    EXPECT_TRUE(usercommunities::NeedsRefresh(QDateTime::currentDateTime().addDays(1)));

    // The editor's field offers them by any part of the name; choosing shows it by its name.
    QLineEdit field;
    QCompleter* picker = AttachCommunityPicker(&field);
    ASSERT_NE(picker, nullptr);
    picker->setCompletionPrefix("новост");
    ASSERT_EQ(picker->completionCount(), 1);
    EXPECT_TRUE(picker->currentCompletion().contains("456"));
    emit picker->activated(picker->completionModel()->index(0, 0));
    QApplication::processEvents();
    EXPECT_EQ(field.text(), "Городские новости");
    picker->setCompletionPrefix("coffee");
    EXPECT_EQ(picker->completionCount(), 1);

    // Another account: its own list becomes the current one; the first one's stays kept.
    standin->SetUserOf(token.toStdString(), 777);
    standin->SetManagedCommunities({{900, "Клуб бегунов", "runners", "editor", {}}},
                                   token.toStdString());
    refresh.Refresh(token);
    WaitFor(refresh);
    EXPECT_EQ(usercommunities::CurrentUser(), "777");
    ASSERT_EQ(usercommunities::CurrentList().size(), 1u);
    EXPECT_EQ(usercommunities::CurrentList()[0].name, "Клуб бегунов");
    TCommunityFile::Instance().Reset();
    EXPECT_TRUE(TCommunityFile::Instance().Top("users").toObject().contains("1234"));

    // Offline the kept list serves, and the user is told why it is not fresh.
    standin->Stop();
    refresh.Refresh(token, true);
    WaitFor(refresh);
    EXPECT_FALSE(refreshed.last()[1].toString().isEmpty());
    EXPECT_EQ(usercommunities::CurrentList().size(), 1u);
}

// A refusal of the list says, in Russian, that the list failed (no post is involved) and
// keeps VK's own words apart, for the tool tip and the work log.
TEST_F(ManagedCommunitiesTest, AFailedListNamesTheListAndKeepsVKsWordsApart) {
    const struct {
        const char* endpoint;
        vkstandin::Failure failure;
        const char* says;
        TManagedCommunities::Outcome outcome;
    } cases[] = {
        {"users.get", {vkstandin::FailureKind::VkError, 3, "Unknown method passed", 0},
         "ВКонтакте отказал (ошибка 3)", TManagedCommunities::Refused},
        {"groups.get", {vkstandin::FailureKind::VkError, 15, "Access denied: no access", 0},
         "ВКонтакте отказал (ошибка 15)", TManagedCommunities::Refused},
        {"users.get", {vkstandin::FailureKind::VkError, 5, "User authorization failed", 0},
         "вход во ВКонтакте больше не действует", TManagedCommunities::TokenRefused},
        {"groups.get", {vkstandin::FailureKind::HttpStatus, 502, "", 0},
         "Сервер ВКонтакте временно недоступен (ошибка 502)", TManagedCommunities::NoAnswer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        standin->FailNext(c.endpoint, c.failure);
        const TManagedCommunities answer = AskManagedCommunities(token, {5, 5});
        EXPECT_EQ(answer.outcome, c.outcome);
        EXPECT_EQ(answer.error, QString::fromUtf8(c.says));
        EXPECT_FALSE(answer.error.contains("запис"));
        if (!c.failure.message.empty()) {
            EXPECT_TRUE(answer.detail.contains(QString::fromStdString(c.failure.message)))
                << answer.detail.toStdString();
        }
    }
    // Through the refresh: the problem and VK's words come apart to the window.
    standin->FailNext("users.get", {vkstandin::FailureKind::VkError, 3, "Unknown method", 0});
    CommunityListRefresh refresh;
    QSignalSpy refreshed(&refresh, &CommunityListRefresh::refreshed);
    refresh.Refresh(token, true);
    WaitFor(refresh);
    ASSERT_EQ(refreshed.count(), 1);
    EXPECT_EQ(refreshed[0][1].toString(), "ВКонтакте отказал (ошибка 3)");
    EXPECT_TRUE(refreshed[0][2].toString().contains("Unknown method"));
}

TEST_F(ManagedCommunitiesTest, NamesOfTheOlderFileAreTakenOverOnce) {
    QDir().mkpath(home.DataDir());
    WriteFileBytes(home.DataDir() + "communities.txt", "123\tСтарое имя\r\n55\tДругое\r\n");
    TCommunityNames::Instance().Reset();
    TCommunityFile::Instance().Reset();
    EXPECT_EQ(TCommunityNames::Instance().NameOf("55"), "Другое");
    EXPECT_FALSE(QFileInfo::exists(home.DataDir() + "communities.txt"));
    TCommunityNames::Instance().Reset();
    TCommunityFile::Instance().Reset();
    EXPECT_EQ(TCommunityNames::Instance().NameOf("123"), "Старое имя");
}

}  // namespace
