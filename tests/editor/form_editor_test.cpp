#include "ui/editor/form_editor.h"
#include "common/settings_store.h"
#include "queue/post_history.h"
#include "support/recording_prompts.h"
#include "support/temp_home.h"
#include "vkapi/vk_client.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimeEdit>

namespace {

class FormEditorTest : public TempHomeTest {
protected:
    QStringList Lines(const TFormEditor& editor) const {
        QStringList lines;
        for (int i = 0; i < editor.ListBoxFiles->count(); ++i)
            lines << editor.ListBoxFiles->item(i)->text();
        return lines;
    }
    RecordingPrompts answers;
    TOptions options;
    TMyPostHistory queue{options};
    TVKClient client;
};

TEST_F(FormEditorTest, TheAttachmentListFollowsTheArray) {
    TFormEditor editor(queue, options, client);
    answers.openFiles = {"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"};
    editor.PI_AddImageClick();
    editor.PI_AddImageClick();
    editor.PI_AddImageClick();
    editor.PI_AddImageClick();  // cancelled: nothing
    EXPECT_EQ(Lines(editor), (QStringList{"фото: /p/a.jpg", "фото: /p/b.jpg", "фото: /p/c.jpg"}));

    editor.ListBoxFiles->setCurrentRow(0);
    editor.BtnUpClick();  // the first line stays
    editor.BtnDownClick();
    EXPECT_EQ(Lines(editor), (QStringList{"фото: /p/b.jpg", "фото: /p/a.jpg", "фото: /p/c.jpg"}));
    EXPECT_EQ(editor.ListBoxFiles->currentRow(), 1);
    editor.ListBoxFiles->setCurrentRow(2);
    editor.BtnDownClick();  // the last line stays
    editor.BtnUpClick();
    EXPECT_EQ(Lines(editor), (QStringList{"фото: /p/b.jpg", "фото: /p/c.jpg", "фото: /p/a.jpg"}));
    editor.BtnDelClick();
    EXPECT_EQ(Lines(editor), (QStringList{"фото: /p/b.jpg", "фото: /p/a.jpg"}));
    ASSERT_EQ(editor.Attaches().size(), 2);
    EXPECT_EQ(editor.Attaches()[0].FileName, "/p/b.jpg");
    EXPECT_EQ(editor.Attaches()[1].FileName, "/p/a.jpg");

    editor.PI_AddMusicClick();
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_TRUE(answers.messages[0].startsWith("К сожалению добавление музыки"));
    EXPECT_EQ(editor.Attaches().size(), 2);
}

TEST_F(FormEditorTest, AFailedCheckKeepsEverythingAsItWas) {
    home.WriteSettings({"ClubLink=sz:777"});
    TFormEditor editor(queue, options, client);
    EXPECT_EQ(editor.EditClubLink->text(), "777");  // the last confirmed community
    editor.EditClubLink->setText("555");
    editor.MemoText->setPlainText("   \n ");
    editor.BtnOkClick();
    EXPECT_EQ(answers.messages,
              QStringList{"Не указан контент для добавления (текст или изображения)"});
    EXPECT_EQ(editor.result(), QDialog::Rejected);
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(ReadRegString("ClubLink"), "777");
}

TEST_F(FormEditorTest, ConfirmingQueuesThePostAndRemembersTheCommunity) {
    TFormEditor editor(queue, options, client);
    editor.EditClubLink->setText("12345");
    editor.SetDateTime(QDateTime(QDate(2026, 12, 20), QTime(18, 45, 10)));
    editor.MemoText->setPlainText("line one\nline two");
    editor.EditLink->setText("https://example.org");
    editor.BtnOkClick();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    ASSERT_EQ(queue.Count(), 1);
    const TMyVKItems& post = queue.Item(0);
    EXPECT_EQ(post.ClubID, "12345");
    EXPECT_EQ(post.UserDate, QDate(2026, 12, 20));
    EXPECT_EQ(post.UserTime, QTime(18, 45, 10));
    EXPECT_EQ(post.UserMSG, "line one\r\nline two");
    EXPECT_EQ(post.UserLink, "https://example.org");
    EXPECT_EQ(ReadRegString("ClubLink"), "12345");
}

TEST_F(FormEditorTest, EditingAPublishedPostMakesItPendingAgain) {
    TMyVKItems item;
    item.ClubID = "5";
    item.UserMSG = "old";
    item.Send = true;
    item.UserAttach = {{"audio", "", "audio1_2", "song"}, {"photo", "/p/a.jpg", "", ""}};
    queue.AddHistoryItem(item);
    queue.AddHistoryItem(item);
    TFormEditor editor(queue, options, client);
    editor.EditPost(queue.Item(1));
    EXPECT_EQ(Lines(editor), (QStringList{"аудио: song", "фото: /p/a.jpg"}));
    editor.MemoText->setPlainText("new");
    editor.BtnOkClick();
    ASSERT_EQ(queue.Count(), 2);
    EXPECT_EQ(queue.Item(1).IDx, "1");
    EXPECT_EQ(queue.Item(1).UserMSG, "new");
    EXPECT_FALSE(queue.Item(1).Send);
    EXPECT_EQ(queue.Item(1).UserAttach.size(), 2);
    EXPECT_TRUE(queue.Item(0).Send);
}

}  // namespace
