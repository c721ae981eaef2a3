#include "queue/queue_entry_writer.h"

#include "common/text_codec.h"
#include "queue/queue_field_words.h"
#include "queue/queue_file_markers.h"

namespace queuefile {

void AppendFormatEntry(EntryWriter& out) {
    out.Ascii("---item_start---\r\n");
    out.Ascii("Format_S:").Text(QString::number(kFormatVersion)).Ascii(":Format_E\r\n");
    out.Ascii("UserMSG_S:")
        .Text(
            u"Служебная запись: очередь сохранена новой версией Skedlo, её нельзя "
            u"опубликовать")
        .Ascii(":UserMSG_E\r\n");
    out.Ascii("Send_S:-1:Send_E\r\n");
    out.Ascii("---item_end---\r\n");
}

void AppendEntry(EntryWriter& out, const TMyVKItems& item,
                 const skedlo::DateTimePatterns& patterns) {
    using skedlo::LineBreaks;
    out.Ascii("---item_start---\r\n");
    out.Line("ClubID_S:", item.ClubID, ":ClubID_E");
    out.Line("UserDate_S:", skedlo::FormatDate(item.UserDate, patterns.shortDate), ":UserDate_E");
    out.Line("UserTime_S:", skedlo::FormatTime(item.UserTime, patterns.longTime), ":UserTime_E");
    // Line breaks of a message are the file's own (older versions read them so); every one
    // is written as CR LF.
    out.Ascii("UserMSG_S:")
        .Escaped(skedlo::NormalizeLineBreaks(item.UserMSG), LineBreaks::KeepCrLf)
        .Ascii(":UserMSG_E\r\n");
    for (const TVKAttaches& a : item.UserAttach) {
        out.Ascii("UserAttachS:AttachType:").Escaped(a.AttachType, LineBreaks::EscapeAll);
        out.Ascii(":AttachTypeFileName:").Escaped(a.FileName, LineBreaks::EscapeAll);
        out.Ascii(":FileNameVKId:").Escaped(a.VKId, LineBreaks::EscapeAll);
        out.Ascii(":VKIdAttachName:").Escaped(a.AttachName, LineBreaks::EscapeAll);
        out.Ascii(":AttachName:UserAttachE\r\n");
    }
    out.Line("UserLink_S:", item.UserLink, ":UserLink_E");
    out.Line("UserSign_S:", item.UserSign ? u"1" : u"0", ":UserSign_E");
    // Older versions read only this flag: a post VK has is never pending for them.
    out.Line("Send_S:", IsSentState(item.State) ? u"-1" : u"0", ":Send_E");
    out.Line("State_S:", StateWord(item.State), ":State_E");
    if (!item.VKPostId.isEmpty()) out.Line("VKPost_S:", item.VKPostId, ":VKPost_E");
    if (!item.Guid.isEmpty()) out.Line("Guid_S:", item.Guid, ":Guid_E");
    if (!item.Failure.IsNone()) out.Line("Fail_S:", FailureText(item.Failure), ":Fail_E");
    if (!item.PhotoIds.isEmpty())
        out.Line("PhotoIds_S:", PhotoIdsText(item.PhotoIds), ":PhotoIds_E");
    if (item.AttemptTime != 0)
        out.Line("Attempt_S:", QString::number(item.AttemptTime), ":Attempt_E");
    if (item.HandOff != THandOff::None)
        out.Line("HandOff_S:", HandOffWord(item.HandOff), ":HandOff_E");
    if (!item.VKPrint.isEmpty()) out.Line("VKPrint_S:", item.VKPrint, ":VKPrint_E");
    if (!item.VKClub.isEmpty()) out.Line("VKClub_S:", item.VKClub, ":VKClub_E");
    if (item.VKDate != 0) out.Line("VKDate_S:", QString::number(item.VKDate), ":VKDate_E");
    if (item.PublishedAt != 0)
        out.Line("Posted_S:", QString::number(item.PublishedAt), ":Posted_E");
    if (item.FromGroup) out.Line("FromGroup_S:", *item.FromGroup ? u"1" : u"0", ":FromGroup_E");
    // Older versions skip it: for them the post stays where VK holds it.
    if (item.DeleteAsked) out.Line("DeleteAsked_S:", u"1", ":DeleteAsked_E");
    // Older versions skip these too: for them the post stays as its state says, and the row
    // shows what VK published.
    if (item.TakeBackAsked) out.Line("TakeBack_S:", u"1", ":TakeBack_E");
    if (item.UnsentEdit)
        out.Line("UnsentEdit_S:", UnsentEditText(*item.UnsentEdit), ":UnsentEdit_E");
    // Older versions skip it: for them a lost answer is looked for, then sent again.
    if (item.GuidSince != 0)
        out.Line("GuidSince_S:", QString::number(item.GuidSince), ":GuidSince_E");
    out.Ascii("---item_end---\r\n");
}

}  // namespace queuefile
