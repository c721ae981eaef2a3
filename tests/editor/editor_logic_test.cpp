#include "ui/editor/editor_logic.h"
#include "vkapi/standin_fixture.h"

#include <QFileInfo>

namespace {

TEST(MakeUniqueFileNameTest, TakesTheFirstFreeNumberWithTheFilesExtension) {
    TempHome home;
    const QString folder = home.DataDir();
    EXPECT_EQ(MakeUniqueFileName("/pics/a.jpg", folder), folder + "0.jpg");
    WriteFileBytes(folder + "0.jpg", "x");
    EXPECT_EQ(MakeUniqueFileName("/pics/b.jpg", folder), folder + "1.jpg");
    EXPECT_EQ(MakeUniqueFileName("/pics/c.PNG", folder), folder + "0.PNG");
    EXPECT_EQ(MakeUniqueFileName("/pics/noext", folder), folder + "0");
    EXPECT_EQ(MakeUniqueFileName("/pics.d/noext", folder), folder + "0");
}

TEST(CheckEditorInputTest, NeedsACommunityAndSomeContent) {
    TEditorInput input;
    input.message = "text";
    EXPECT_EQ(CheckEditorInput(input), QStringLiteral("ИД сообщества указан некорректно"));
    input.clubText = "123";
    EXPECT_EQ(CheckEditorInput(input), QString());
    input.message = "  \r\n\t ";
    EXPECT_EQ(CheckEditorInput(input),
              QStringLiteral("Не указан контент для добавления (текст или изображения)"));
    input.attaches = {{"photo", "/a.jpg", "", ""}};
    EXPECT_EQ(CheckEditorInput(input), QString());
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
    ASSERT_EQ(lookups.size(), 6u);
    EXPECT_EQ(lookups[0].Param("group_id"), "club_name");
}

class AssemblePostTest : public TempHomeTest {
protected:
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
    EXPECT_EQ(again.UserAttach[0].FileName, home.DataDir() + "0.jpg");
    EXPECT_FALSE(QFileInfo::exists(home.DataDir() + "1.jpg"));
}

TEST_F(AssemblePostTest, WithoutCopiesOrWhenACopyFailsTheOwnPathIsAttached) {
    const QString a = home.Path() + "/pics/a.jpg";
    WriteFileBytes(a, "jpeg");
    EXPECT_EQ(AssemblePost(Input({a}), "5", false).UserAttach[0].FileName, a);
    EXPECT_FALSE(QFileInfo::exists(home.DataDir()));
    const QString missing = home.Path() + "/pics/gone.jpg";
    EXPECT_EQ(AssemblePost(Input({missing}), "5", true).UserAttach[0].FileName, missing);
    EXPECT_FALSE(QFileInfo::exists(home.DataDir() + "0.jpg"));
}

}  // namespace
