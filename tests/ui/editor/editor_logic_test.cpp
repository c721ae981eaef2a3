#include "ui/editor/editor_logic.h"
#include "common/community_names.h"
#include "common/community_text.h"
#include "common/user_communities.h"
#include "vkapi/standin_fixture.h"

#include <QFileInfo>

namespace {

TEST(MakeUniqueFileNameTest, TakesTheFirstFreeNumberWithTheFilesExtension) {
    TempHome home;
    const QString folder = home.DataDir();
    // The name is only proposed: no file is made, and the source need not exist. Numbers start at
    // 0 and are tried with the source's extension, so 0.PNG is free while 0.jpg is taken. The
    // number is put straight after the folder, which must therefore end with a separator.
    EXPECT_EQ(MakeUniqueFileName("/pics/a.jpg", folder), folder + "0.jpg");
    WriteFileBytes(folder + "0.jpg", "x");
    EXPECT_EQ(MakeUniqueFileName("/pics/b.jpg", folder), folder + "1.jpg");
    EXPECT_EQ(MakeUniqueFileName("/pics/c.PNG", folder), folder + "0.PNG");
    EXPECT_EQ(MakeUniqueFileName("/pics/noext", folder), folder + "0");
    // The dot belongs to the folder, so the file has no extension.
    EXPECT_EQ(MakeUniqueFileName("/pics.d/noext", folder), folder + "0");
}

TEST(CheckEditorInputTest, NeedsACommunityAndSomeContent) {
    // One input is changed step by step, each check building on the last. An empty result means
    // the input is accepted; otherwise it is the message for the user.
    TEditorInput input;
    input.message = "text";
    EXPECT_EQ(CheckEditorInput(input), QStringLiteral("ИД сообщества указан некорректно"));
    input.clubText = "123";
    EXPECT_EQ(CheckEditorInput(input), QString());
    input.message = "  \r\n\t ";
    EXPECT_EQ(CheckEditorInput(input),
              QStringLiteral("Не указан контент для добавления (текст или изображения)"));
    // The text is still blank here: one photo is content enough.
    input.attaches = {{"photo", "/a.jpg", "", ""}};
    EXPECT_EQ(CheckEditorInput(input), QString());
}

// The communities of the tables below: two of the user's, and three known from other posts,
// two of them of one name.
const std::vector<TNamedCommunity> kKnown = {{"111", "Кошки", "cats_club"},
                                             {"222", "Собаки", ""},
                                             {"333", "Новости", ""},
                                             {"444", "новости", ""},
                                             {"555", "Cats", ""}};

// The names of 333 and 444 differ only in the case of a letter and count as the same, so both
// carry their ids.
TEST(CommunityFieldTextTest, ANameWithTheIdOnlyWhereTwoShareIt) {
    EXPECT_EQ(CommunityFieldText("111", kKnown), "Кошки");
    EXPECT_EQ(CommunityFieldText("333", kKnown), "Новости · 333");
    EXPECT_EQ(CommunityFieldText("444", kKnown), "новости · 444");
    EXPECT_EQ(CommunityFieldText("999", kKnown), "999");  // no name known
    EXPECT_EQ(CommunityFieldText("", kKnown), "");
    // What the field shows reads back as that community, and is kept as its id.
    for (const TNamedCommunity& community : kKnown) {
        const QString shown = CommunityFieldText(community.id, kKnown);
        const TTypedCommunity typed = ReadCommunityText(shown, kKnown, "vk.com");
        EXPECT_EQ(typed.kind, TTypedCommunity::Id) << shown.toStdString();
        EXPECT_EQ(typed.value, community.id) << shown.toStdString();
        EXPECT_EQ(CommunityTextToKeep(shown, typed), community.id) << shown.toStdString();
    }
}

// A name that would read as something else (an id, another community's id, a link) is shown
// with its id, so a post saved unchanged keeps its community.
TEST(CommunityFieldTextTest, ANameThatReadsAsSomethingElseCarriesItsId) {
    // Shown bare, "2024" would read as community 2024, "club12" as community 12, and the name
    // "123" as the id of "Кофейня", which is in the same list.
    const std::vector<TNamedCommunity> known = {
        {"555", "2024", ""}, {"556", "club12", ""},  {"557", "Кафе 24/7", ""},
        {"558", "123", ""},  {"123", "Кофейня", ""}, {"559", "https://vk.com/club7", ""}};
    for (const TNamedCommunity& community : known) {
        const QString shown = CommunityFieldText(community.id, known);
        const TTypedCommunity typed = ReadCommunityText(shown, known, "vk.com");
        EXPECT_EQ(typed.kind, TTypedCommunity::Id) << shown.toStdString();
        EXPECT_EQ(typed.value, community.id) << shown.toStdString();
    }
    EXPECT_EQ(CommunityFieldText("555", known), "2024 · 555");
    EXPECT_EQ(CommunityFieldText("123", known), "Кофейня");
}

TEST(ReadCommunityTextTest, IdsLinksShortNamesAndNames) {
    constexpr auto Id = TTypedCommunity::Id;
    constexpr auto AskVK = TTypedCommunity::AskVK;
    constexpr auto Refused = TTypedCommunity::Refused;
    struct Case {
        QString text;
        TTypedCommunity::Kind kind;
        QString value;  // the id or what VK is asked about; for a refusal, its message begins so
        bool byName = false;
    };
    // A known name wins over a short name, so "cats" is 555 without asking VK. A Latin word that
    // matches nothing may be a short name and goes to AskVK, while an unknown Cyrillic one is
    // refused at once. "Собаки · 111" is refused because that name belongs to 222: name and id
    // must agree.
    const Case cases[] = {
        {"111", Id, "111"},
        {"-111", Id, "111"},
        {"club111", Id, "111"},
        {"https://vk.com/club111", Id, "111"},
        {"999", Id, "999"},  // an id needs no name
        {"кошки", Id, "111", true},
        {"  КОШКИ ", Id, "111", true},
        {"Кошки · 111", Id, "111", true},
        {"Кошки (111)", Id, "111", true},
        {"Кошки · cats_club · 111 (редактор)", Id, "111", true},  // a line of the picker
        {"Новости · 444", Id, "444", true},
        // A name, not the short name VK might give to someone else's community.
        {"cats", Id, "555", true},
        {"cats_club", Id, "111"},  // the user's short name for his community
        {"https://vk.com/cats_club", Id, "111"},
        {"somebody", AskVK, "somebody"},
        {"https://vk.com/somebody", AskVK, "https://vk.com/somebody"},
        {"Новости", Refused, "Сообществ с названием «Новости» несколько (ID 333, 444)"},
        {"Собаки · 111", Refused, "Сообщество с названием «Собаки · 111» программе не известно"},
        {"Пекарня", Refused, "Сообщество с названием «Пекарня» программе не известно"},
        {"https://example.org/x", Refused, "Сообщество указано неверно"},
        {"  ", Refused, "Укажите сообщество"},
    };
    for (const Case& c : cases) {
        const TTypedCommunity typed = ReadCommunityText(c.text, kKnown, "vk.com");
        EXPECT_EQ(typed.kind, c.kind) << c.text.toStdString();
        // A refusal is judged by how its message begins; value and byName are compared for the
        // other kinds.
        if (c.kind == Refused) {
            EXPECT_TRUE(typed.message.startsWith(c.value)) << typed.message.toStdString();
        } else {
            EXPECT_EQ(typed.value, c.value) << c.text.toStdString();
            EXPECT_EQ(typed.byName, c.byName) << c.text.toStdString();
        }
    }
    // A name is kept as its id; an id or a link as typed.
    EXPECT_EQ(CommunityTextToKeep(" кошки ", ReadCommunityText(" кошки ", kKnown, "vk.com")),
              "111");
    // The link resolves to 111, yet the link itself is kept, with the blanks around it cut.
    EXPECT_EQ(CommunityTextToKeep(" https://vk.com/cats_club ",
                                  ReadCommunityText("https://vk.com/cats_club", kKnown, "vk.com")),
              "https://vk.com/cats_club");
}

TEST(KnownCommunitiesTest, TheUsersOwnFirstThenTheOtherNamesEachOnce) {
    TempHome home;
    TCommunityNames::Instance().Remember("900", "Архив");
    TCommunityNames::Instance().Remember("111", "Кошки");
    // 111 comes from both sources and is listed once, with the short name that only this list has;
    // 900 was remembered first but still comes last.
    usercommunities::Keep("1",
                          {{"111", "Кошки", "cats_club", "admin"}, {"222", "Собаки", "", "editor"}},
                          QDateTime(QDate(2026, 12, 1), QTime(10, 0)));
    QStringList seen;
    for (const TNamedCommunity& community : KnownCommunities())
        seen << community.id + " " + community.name + " " + community.screenName;
    EXPECT_EQ(seen, (QStringList{"111 Кошки cats_club", "222 Собаки ", "900 Архив "}));
}

class ClubLinkTest : public StandinTest {};

TEST_F(ClubLinkTest, EveryFormOfACommunityGivesItsId) {
    const QString host = QString::fromStdString(standin->HttpsHost());
    struct Case {
        QString text;
        QString id;
    };
    const Case cases[] = {
        {"12345", "12345"},
        {" 12345 ", "12345"},
        {"-5", "5"},
        {"club77", "77"},
        {"public78", "78"},
        {"https://" + host + "/public79", "79"},
        {"vk.com/club80", "80"},
        {"https://m.vk.com/event81?w=wall", "81"},
        {"0", ""},
        {"club0", ""},
        {"https://" + host + "/club_name", "123"},
        {"http://" + host + "/club_name", "123"},
        {"https://" + host + "/club_name/?w=wall-123_1", "123"},
        {host + "/club_name", "123"},
        {"club_name", "123"},
        {"https://" + host + "/unknown_name", ""},
        {"https://example.org/club_name", ""},
        {"two words", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetClubIDFromLink(c.text, client), c.id) << c.text.toStdString();
    // Ids need no request; each short name one.
    const auto lookups = standin->Requests("/method/groups.getById");
    // Five forms of club_name and one unknown name make six: repeats are asked anew, and the other
    // texts send nothing. ASSERT ends the test here, before lookups[0] could be read from an empty
    // list.
    ASSERT_EQ(lookups.size(), 6u);
    EXPECT_EQ(lookups[0].Param("group_id"), "club_name");
}

class AssemblePostTest : public TempHomeTest {
protected:
    // Holds what assembling changes (milliseconds in the time, a file name on the audio, a video
    // with just a path) and what it must keep: the blanks and line break around the message.
    TEditorInput Input(const QStringList& photos) {
        TEditorInput input;
        input.clubText = "5";
        input.date = QDate(2026, 12, 20);
        input.time = QTime(9, 30, 15, 500);
        input.message = " typed as it is \r\n";
        for (const QString& p : photos) input.attaches.append({"photo", p, "", ""});
        input.attaches.append({"audio", "ignored", "audio1_2", "song"});
        input.attaches.append({"video", "/v.mp4", "", ""});
        return input;
    }
};

TEST_F(AssemblePostTest, PhotosAreCopiedIntoTheDataFolderOnce) {
    const QString a = home.Path() + "/pics/a.jpg", b = home.Path() + "/pics/b.png";
    WriteFileBytes(a, "jpeg");
    WriteFileBytes(b, "png");
    const TMyVKItems post = AssemblePost(Input({a, b}), "5", true);
    // Four attachments go in and three come out: the two photos and the audio, without the video.
    ASSERT_EQ(post.UserAttach.size(), 3);
    EXPECT_EQ(post.UserAttach[0].FileName, home.DataDir() + "0.jpg");
    EXPECT_EQ(post.UserAttach[1].FileName, home.DataDir() + "0.png");
    EXPECT_EQ(ReadFileBytes(home.DataDir() + "0.jpg"), "jpeg");
    EXPECT_EQ(post.UserAttach[2], (TVKAttaches{"audio", "", "audio1_2", "song"}));
    EXPECT_EQ(post.UserMSG, " typed as it is \r\n");
    EXPECT_EQ(post.UserTime, QTime(9, 30, 15));
    EXPECT_FALSE(post.Send);

    // Editing the post again: its copies are in the data folder already.
    const TMyVKItems again = AssemblePost(Input({post.UserAttach[0].FileName}), "5", true);
    // A file already in the data folder keeps its path; a second copy would have become 1.jpg.
    EXPECT_EQ(again.UserAttach[0].FileName, home.DataDir() + "0.jpg");
    EXPECT_FALSE(QFileInfo::exists(home.DataDir() + "1.jpg"));
}

TEST_F(AssemblePostTest, WithoutCopiesOrWhenACopyFailsTheOwnPathIsAttached) {
    const QString a = home.Path() + "/pics/a.jpg";
    WriteFileBytes(a, "jpeg");
    EXPECT_EQ(AssemblePost(Input({a}), "5", false).UserAttach[0].FileName, a);
    // With copying off the data folder is not even created. This has to be checked before the next
    // call, which asks for copies.
    EXPECT_FALSE(QFileInfo::exists(home.DataDir()));
    const QString missing = home.Path() + "/pics/gone.jpg";
    EXPECT_EQ(AssemblePost(Input({missing}), "5", true).UserAttach[0].FileName, missing);
    // The failed copy leaves nothing behind under the number it would have taken.
    EXPECT_FALSE(QFileInfo::exists(home.DataDir() + "0.jpg"));
}

}  // namespace
