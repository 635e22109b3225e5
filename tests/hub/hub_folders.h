// A hub's folders made by the test: a netmail folder of stored messages
// (a vornapp letter, another subject, a plain request, a broken file), a
// door's folder with one caller record, and a segment with nodes 1 and 7.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "answers/answers.h"
#include "appfile/application_file.h"
#include "appfile/checked_file.h"
#include "appfile/nodelist.h"
#include "hub/hub_command.h"
#include "hub_fixture.h"
#include "netmail/outbound.h"


// Low byte first: 9999 is 0x270F and is stored as 0F 27. The string must already reach past at +
// 1, for nothing here makes it longer.
inline void Word(std::string& bytes, size_t at, unsigned value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

// The voice and BBS numbers differ in their last four digits, 1000 and 2000, so a test can tell
// which one was used.
inline AnswersRecord Applicant(const std::string& bbs, const std::string& first) {
    AnswersRecord a;
    a.BbsName = bbs;
    a.FirstName = first;
    a.LastName = "Sampleton";
    a.City = "Millbrook";
    a.State = "TX";
    a.VoiceArea = "214";
    a.VoiceExchange = "555";
    a.VoiceLine = "1000";
    a.BbsArea = "214";
    a.BbsExchange = "555";
    a.BbsLine = "2000";
    a.ModemSpeed = "9600";
    a.AcceptsMail24h = "Y";
    return a;
}

// Builds the letter with the program's own writers, so the tests read what vornapp really writes.
// It overwrites the global Answers and leaves letter.APP in the current directory, so it must run
// after the fixture has changed there.
inline std::string Letter(const AnswersRecord& answers) {
    Answers = answers;
    CheckedFile file;
    RewriteChecked(file, "letter.APP");
    WriteApplicationBody(file);
    WriteNodelistEntry(file);
    // Closed before it is read back, so that the whole letter is in the file.
    CloseChecked(file);
    return FileText("letter.APP");
}

// A stored message from 77:3640/9999 to the hub's sysop.
inline std::string StoredMessageBytes(const std::string& from, const std::string& to, const std::string& subject,
                               const std::string& date, const std::string& msgid, const std::string& body) {
    // A header of 190 zero bytes. Each replace puts in as many bytes as it takes out, so the size
    // and the later offsets hold as long as a text fits its field; the zeros left behind it end
    // the text.
    std::string bytes(190, '\0');
    bytes.replace(0, from.size(), from);
    bytes.replace(36, to.size(), to);
    bytes.replace(72, subject.size(), subject);
    bytes.replace(144, date.size(), date);
    // These words carry node and net: to node 1, from node 9999, both in net 3640. The zone 77 is
    // given by the INTL line below, which names the receiver first.
    Word(bytes, 166, 1);
    Word(bytes, 168, 9999);
    Word(bytes, 172, 3640);
    Word(bytes, 174, 3640);
    std::string text = "\x01INTL 77:3640/1 77:3640/9999\r";
    if (!msgid.empty()) text += "\x01MSGID: " + msgid + "\r";
    // The letter's lines end in CR LF and a stored message's in CR alone, so the line feeds are
    // dropped.
    for (char ch : body)
        if (ch != '\n') text += ch;
    return bytes + text + '\0';
}

// What one run gave back: its exit status and the full text of its two streams.
struct Outcome {
    int Status;
    std::string Out, Err;
};

class HubCommandTest : public HubFolderTest {
protected:
    // The base SetUp goes first because In needs its folder. Each message is there for a reason: 1
    // is a full application, 2 has the wrong subject, 3 has neither answers nor MSGID, and 4 is
    // too short to read.
    void SetUp() override {
        HubFolderTest::SetUp();
        // create_directory makes one level at a time, so "door" has to stand before "door/42".
        for (const char* folder : {"netmail", "outbound", "nodelist", "door", "door/42"})
            std::filesystem::create_directory(In(folder));
        // No waiting for a busy outbound, so the test of a held node fails at once instead of
        // sitting out the delay.
        OutboundBusyWaitMs = 0;
        PutFile(In("netmail/1.msg"), StoredMessageBytes("Alex Sampleton", "Zarin", "Vorn Net node number request",
                                                        "04 Jan 27  09:15:02", "77:3640/9999 6e1f2a3b",
                                                        Letter(Applicant("The Quiet Harbor", "Alex"))));
        PutFile(In("netmail/2.msg"), StoredMessageBytes("Bo Other", "Zarin", "Hello", "04 Jan 27  09:16:02",
                                                        "77:3640/9999 00000001", "not an application\r"));
        PutFile(In("netmail/3.msg"), StoredMessageBytes("Cy Plain", "zarin", "Vorn Net node number request",
                                                        "05 Jan 27  10:00:00", "", "Hi, a node please?\r"));
        PutFile(In("netmail/4.msg"), "short");
        PutFile(In("door/42/Dee.APP"), Letter(Applicant("Door Side", "Dee")));
        PutFile(In("nodelist/vornnet.seg"), "Host,3640,Harbor_Light_BBS,Somewhere,Zarin,-Unpublished-,300,XA\r\n"
                                            ",1,Harbor_Light_BBS,Somewhere,Zarin,-Unpublished-,300,XA\r\n"
                                            ",7,Seven,Somewhere,Sev,-Unpublished-,300,XA\r\n");
        // The door and JAM sources stay unset here; a test that wants them sets them itself.
        command.Sources.Netmail = In("netmail");
        command.Files.Segment = In("nodelist/vornnet.seg");
        command.Files.BinkdNodes = In("nodelist/nodes.cfg");
        command.Files.Outbound = In("outbound");
    }
    Outcome Do(HubCommand c) {
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        // Braces make the order certain: initializers in a braced list are evaluated from left to
        // right, so the command has finished before its streams are read. Parentheses would not
        // promise that.
        Outcome run{RunHubCommand(c, out, err), Read(out), Read(err)};
        std::fclose(out);
        std::fclose(err);
        return run;
    }
    static std::string Read(std::FILE* file) {
        // After the run the stream stands at its end, and C asks for a repositioning between
        // writing and reading.
        std::rewind(file);
        std::string text;
        for (int ch; (ch = std::fgetc(file)) != EOF;) text += static_cast<char>(ch);
        return text;
    }
    // Fills in a copy, so `command` keeps its settings and can be used for the next run.
    Outcome Assign(const std::string& id, const std::string& node, const std::string& flags = {}) {
        HubCommand c = command;
        c.Assign = true;
        c.AssignId = id;
        c.AssignNode = node;
        c.Flags = flags;
        return Do(c);
    }
    // Path and bytes of each regular file in the test's folder, for comparing before and after. A
    // lock or temporary file left behind shows up as a new entry; an empty directory does not.
    std::map<std::string, std::string> Files() {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Directory))
            if (entry.is_regular_file()) files[entry.path().lexically_relative(Directory).string()] =
                FileText(entry.path().string());
        return files;
    }
    HubCommand command;
};

