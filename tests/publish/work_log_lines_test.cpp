// What the work log tells of publications that meet faults: each job's start and end, every
// call to VK with its outcome, VK's own words for a refusal, the post's id on VK, and never
// the token or the upload server's key.

#include "publish/engine_fixture.h"
#include "publish/post_edit.h"

namespace {

using vkstandin::Failure;
using vkstandin::FailureKind;

class WorkLogLinesTest : public EngineTest {
protected:
    // The log's lines holding every one of the texts.
    QStringList LinesWith(const QStringList& texts) const {
        QStringList found;
        for (const QString& line : log.LogLines()) {
            bool all = true;
            for (const QString& text : texts) all = all && line.contains(text);
            if (all) found << line;
        }
        return found;
    }
};

TEST_F(WorkLogLinesTest, APublicationWithFaultsTellsItsStory) {
    const QString key = AddPost("123", "Два фото", 2);
    standin->FailNext("upload", {FailureKind::HttpStatus, 502, "", 0});
    standin->FailNext("photos.save", {FailureKind::VkError, 10, "Internal server error: save", 0});
    standin->FailNext("wall.post", {FailureKind::VkError, 10, "Internal server error: wall", 0});
    for (int i = 0; i < 20 && Post(key).State != TPostState::Published; ++i) {
        RunTick();
        Advance(20);
    }
    ASSERT_EQ(Post(key).State, TPostState::Published);
    const QString postId = Post(key).VKPostId;
    ASSERT_FALSE(postId.isEmpty());

    struct Expected {
        QStringList texts;
        const char* what;
    };
    // A post is named by its community, its time and its first words, never by a key.
    const QString named = "запись сообщества 123 на ";
    const QString words = ", текст «Два фото»";
    const Expected expected[] = {
        {{"Задание «загрузка фото»: " + named, words}, "the photos job starts"},
        {{"Задание «публикация»: " + named, words}, "the post job starts"},
        {{" - Вызов «photos.getAlbums»: выполнен"}, "a call that went through"},
        {{" - Вызов «photos.getUploadServer»: выполнен"}, "a call that went through"},
        {{" - ERR Загрузка фото на 127.0.0.1/upload.php: сервер ответил кодом 502"},
         "a refused upload, where it went"},
        {{" - Загрузка фото на 127.0.0.1/upload.php: выполнена, файлов: 2"},
         "both photos in one upload"},
        {{" - ERR Вызов «photos.save»: ВКонтакте вернул ошибку 10: Internal server error: save"},
         "VK's words"},
        {{" - Вызов «photos.save»: выполнен"}, "the save that went through"},
        {{" - ERR Вызов «wall.post»: ВКонтакте вернул ошибку 10: Internal server error: wall"},
         "VK's words"},
        {{"WARNING!!! Задание «публикация» — " + named, words + " — не выполнено"},
         "the job's end"},
        {{" - Вызов «wall.post»: выполнен, запись ВКонтакте " + postId}, "the post's id on VK"},
        {{"Задание «публикация» — " + named, words + " — выполнено, запись ВКонтакте " + postId},
         "the job's end"},
    };
    for (const Expected& e : expected) {
        EXPECT_FALSE(LinesWith(e.texts).isEmpty())
            << e.what << ": " << e.texts.join(' ').toStdString() << "\n"
            << log.LogLines().join('\n').toStdString();
    }

    // Never the token, nor the query of the upload address (VK's key to its album).
    const auto uploads = standin->Requests("/upload.php");
    ASSERT_FALSE(uploads.empty());
    const QString query = QString::fromStdString(uploads[0].target).section(u'?', 1);
    ASSERT_FALSE(query.isEmpty());
    for (const QString& line : log.LogLines()) {
        EXPECT_FALSE(line.contains("standin-token")) << line.toStdString();
        EXPECT_FALSE(line.contains(query)) << line.toStdString();
        EXPECT_FALSE(line.contains("act=do_add")) << line.toStdString();
    }
    // The file holds the same lines, each as it came.
    EXPECT_EQ(QString::fromUtf8(ReadFileBytes(log.LogFileName())),
              log.LogLines().join("\r\n") + "\r\n");
}

// A post VK keeps: the hand-off and the edit say what they are, the edit VK's id for it.
TEST_F(WorkLogLinesTest, AHandOffAndAnEditAreNamed) {
    options.OPT_VKPostponed = true;
    const QString key = AddPost("123", "Отложенная", 0, 3600);
    RunTick();
    ASSERT_EQ(Post(key).State, TPostState::Postponed);
    const QString vkId = Post(key).VKPostId;
    EXPECT_FALSE(
        LinesWith({"Задание «передача в отложенные записи ВКонтакте»: запись сообщества 123",
                   "текст «Отложенная»"})
            .isEmpty());
    EXPECT_FALSE(LinesWith({" - Вызов «wall.post»: выполнен, запись ВКонтакте " + vkId}).isEmpty());

    const TMyVKItems before = Post(key);
    TMyVKItems changed = EditorContent(before);
    changed.UserMSG = "Изменена";
    ApplyEdit(*queue, *engine, before, changed);
    for (int i = 0; i < 5 && LinesWith({" - Вызов «wall.edit»: выполнен"}).isEmpty(); ++i)
        RunTick();
    EXPECT_FALSE(LinesWith({"Задание «изменение отложенной записи»: запись сообщества 123",
                            "текст «Изменена»", "запись ВКонтакте " + vkId})
                     .isEmpty())
        << log.LogLines().join('\n').toStdString();
    EXPECT_FALSE(LinesWith({" - Вызов «wall.edit»: выполнен, запись ВКонтакте " + vkId}).isEmpty());
    for (const QString& line : log.LogLines()) EXPECT_FALSE(line.contains("standin-token"));
}

}  // namespace
