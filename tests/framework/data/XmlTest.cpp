// The XML tool: records round trip, malformed and refused inputs, the fetch time limit, and
// the in-place edits.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "engine/scene/Assets.h"
#include "framework/data/XMLTool.h"
#include "tests/framework/data/DataFixture.h"

using namespace XMLData;

namespace datatest {
namespace {

// Adds to the data fixture an error sink that collects messages, since the XML tool reports most
// failures through the logger and returns an empty result. Tests then check both the result and
// what was logged.
class XmlTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        // Installed after DataTest::SetUp, which resets the logger and would otherwise remove it.
        // The sink uses this object; TearDown resets the logger while the object is still alive.
        VantorHelper::MyLogger::LogError = [this](const std::string& s) { mErrors.push_back(s); };
    }
    // Looks for a substring in the collected messages, so a test need not know the whole text or
    // which message holds it.
    bool Logged(std::string_view text) const {
        for (const auto& e : mErrors)
            if (e.find(text) != std::string::npos) return true;
        return false;
    }
    // The values are chosen for the number format: 1.5 and -2.25 are exact in binary, -0.1f is
    // not, and 3e-5f and 1e7f are very small and large. The second scene has no objects, so an
    // empty list is carried through as well.
    static XMLScene Sample() {
        XMLScene s;
        SceneData yard;
        yard.Name = "Main";
        yard.objs.push_back({"Dog House", 1.5f, 0, -2.25f, 1, 1, 1, 0, 90, 0});
        yard.objs.push_back({"Tree", -0.1f, 3e-5f, 1e7f, 2, 2, 2, 0, 0, 0});
        s.scenes.push_back(yard);
        s.scenes.push_back(SceneData{"Empty", {}});
        return s;
    }
    // Holds one entry per LogError call, in order. Tests that count messages clear it between
    // cases.
    std::vector<std::string> mErrors;
};

TEST_F(XmlTest, SceneRecordsRoundTripThroughAFile) {
    const XMLScene s = Sample();
    // A relative path is taken from the data folder, and the missing "layout" folder is made on
    // the way. Loading below uses the full path instead.
    XMLTool::SaveXml(&s, "layout/scene.xml");
    const auto path = Data() / "layout" / "scene.xml";
    const std::string text = ReadFile(path);
    EXPECT_TRUE(text.starts_with("<?xml version=\"1.0\" encoding=\"utf-8\"?>")) << text;
    EXPECT_EQ(text.find("xmlns"), std::string::npos);
    EXPECT_NE(text.find("<pos_x>1.5</pos_x>"), std::string::npos) << text;
    EXPECT_EQ(text.substr(0, 3), "<?x");  // no byte-order mark

    const auto back = XMLTool::LoadXml<XMLScene>(path.string());
    ASSERT_TRUE(back);
    // Compares whole records, floats included, so a value like -0.1f has to be written with enough
    // digits to read back as the same float.
    EXPECT_EQ(*back, s);
    EXPECT_TRUE(mErrors.empty());
}

TEST_F(XmlTest, TextFormsRoundTripAndIgnoreTheLocale) {
    CommaLocale comma;
    const XMLScene s = Sample();
    const std::string text = XMLTool::GetData(s);
    EXPECT_TRUE(text.starts_with("<?xml version=\"1.0\" encoding=\"utf-16\"?>"));
    EXPECT_NE(text.find("<pos_z>-2.25</pos_z>"), std::string::npos) << text;
    // GetData heads its text with a utf-16 declaration although the string holds 8-bit characters.
    // The loads here get only what follows: find gives the place of the closing ?> and + 2 steps
    // past it.
    const auto back = XMLTool::LoadData<XMLScene>(text.substr(text.find("?>") + 2));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, s);
    const std::vector<uint8_t> bytes(text.begin() + long(text.find("?>") + 2), text.end());
    // The overload for bytes gives an optional too. Comparing it directly with s also fails when
    // it is empty, so no separate check is needed.
    EXPECT_EQ(XMLTool::LoadXml<XMLScene>(bytes), s);
}

TEST_F(XmlTest, MalformedInputsGiveNothingAndSaySo) {
    struct Case {
        const char* name;
        std::string text;
    };
    // The cases cover text that is not well-formed as well as well-formed text that is refused,
    // such as a different root element.
    const Case cases[] = {
        {"unclosed", "<XMLScene><scenes>"},
        {"not xml", "hello"},
        {"empty", ""},
        {"other record", "<SceneData><Name>x</Name></SceneData>"},
        {"bad number", "<ObjectData><pos_x>1,5</pos_x></ObjectData>"},
        {"too deep",
         [] {
             std::string s;
             // As many tags are closed as opened, so this case fails for its 300 levels inside the
             // root and not for an unclosed element.
             for (int i = 0; i < 300; ++i) s += "<a>";
             for (int i = 0; i < 300; ++i) s += "</a>";
             return "<XMLScene>" + s + "</XMLScene>";
         }()},
    };
    for (const Case& c : cases) {
        // Each case must log exactly one message, so those of the case before have to go first.
        mErrors.clear();
        EXPECT_FALSE(XMLTool::LoadData<XMLScene>(c.text)) << c.name;
        ASSERT_EQ(mErrors.size(), 1u) << c.name;
        EXPECT_TRUE(mErrors[0].starts_with("load data error.")) << c.name;
    }
    // In the loop this text already has the wrong root for XMLScene. Loaded as ObjectData, the
    // root fits and the comma in the number is what gets refused.
    EXPECT_FALSE(XMLTool::LoadData<ObjectData>("<ObjectData><pos_x>1,5</pos_x></ObjectData>"));
}

TEST_F(XmlTest, TextResourcesLoadFromTheResourcesFolderOnly) {
    engine::Assets::SetRoot(mDir / "assets");
    WriteFile(mDir / "assets" / "resources" / "Layouts" / "yard.xml",
              "<ObjectData><Name>Kennel</Name><pos_x>2</pos_x></ObjectData>");
    // The resource name has neither the folder nor the extension: "Layouts/yard" is looked up as
    // resources/Layouts/yard.xml under the asset root. Fields the text leaves out are no error.
    const auto got = XMLTool::LoadXml<ObjectData>(XmlTextResource{"Layouts/yard"});
    ASSERT_TRUE(got);
    EXPECT_EQ(got->Name, "Kennel");
    EXPECT_EQ(got->pos_x, 2.0f);
    engine::LogCapture cap;
    // A name that climbs out with .. gives nothing, just like a name with no file behind it, and
    // each of the two logs one error.
    EXPECT_FALSE(XMLTool::LoadXml<ObjectData>(XmlTextResource{"../data/x"}));
    EXPECT_FALSE(XMLTool::LoadXml<ObjectData>(XmlTextResource{"Layouts/missing"}));
    EXPECT_EQ(mErrors.size(), 2u);
}

TEST_F(XmlTest, PathLoadFailures) {
    EXPECT_FALSE(XMLTool::LoadXml<XMLScene>((Data() / "missing.xml").string()));
    EXPECT_TRUE(Logged("File does not exist : ")) << (mErrors.empty() ? "" : mErrors[0]);

    mErrors.clear();
    WriteFile(Data() / "bad.xml", "<ObjectData><rot_y>ninety</rot_y></ObjectData>");
    EXPECT_FALSE(XMLTool::LoadXml<ObjectData>((Data() / "bad.xml").string()));
    // A parse failure of a file logs three messages: the path, the kind of error, and a third
    // whose text is not fixed here. This is unlike LoadData, which logs one.
    ASSERT_EQ(mErrors.size(), 3u);
    EXPECT_EQ(mErrors[0], "load " + (Data() / "bad.xml").string() + " error.");
    EXPECT_EQ(mErrors[1], "FormatException");
}

TEST_F(XmlTest, AddressesOutsideTheAllowedSchemesAreRefused) {
    // This file really exists, so when a file address to it is refused, a missing file cannot be
    // the reason.
    WriteFile(mDir / "outside.xml", "<ObjectData/>");
    WriteFile(Data() / "inside.xml", "<ObjectData><Name>in</Name></ObjectData>");
    // The second file address begins with the data folder's path but leaves it through .., so
    // comparing the start of the text would not be enough; the path has to be resolved first. The
    // last two are http addresses with a space in the host and with no host.
    const std::string refused[] = {"https://example.com/a.xml",
                                   "ftp://example.com/a.xml",
                                   "file://" + (mDir / "outside.xml").string(),
                                   "file://" + (Data() / ".." / "outside.xml").string(),
                                   "http://exa mple.com/a.xml",
                                   "http:///a.xml"};
    for (const std::string& url : refused) {
        mErrors.clear();
        EXPECT_FALSE(XMLTool::LoadXml<ObjectData>(url)) << url;
        EXPECT_FALSE(mErrors.empty()) << url;
    }
    // The counterpart to the refusals: a file address is accepted when its file lies within the
    // data folder.
    const auto inside = XMLTool::LoadXml<ObjectData>("file://" + (Data() / "inside.xml").string());
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->Name, "in");
}

// A listening socket on 127.0.0.1 only; its port in the address.
int Listen(std::string& url) {
    const int server = socket(AF_INET, SOCK_STREAM, 0);
    if (server < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one, so tests running side by side do not collide. The
    // chosen port is read back with getsockname below.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    // The order matters: the port is known only after bind, and once listen succeeds the system
    // completes incoming connections by itself, even if accept is never called. On failure the
    // socket is closed here; otherwise the caller has to close it.
    if (bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(server, 4) != 0 ||
        getsockname(server, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        close(server);
        return -1;
    }
    // getsockname gives the port in network byte order, so ntohs is needed before it is printed.
    url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/scene.xml";
    return server;
}

TEST_F(XmlTest, FetchFromALocalServerThatAnswers) {
    std::string url;
    const int server = Listen(url);
    ASSERT_GE(server, 0);
    timeval wait{3, 0};  // accept gives up rather than hang the test
    setsockopt(server, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    std::string request;
    // LoadXml blocks until it has its answer, so the server side needs its own thread. That thread
    // writes request by reference, and the test may read it only after the join.
    std::thread answer([&] {
        const int c = accept(server, nullptr, nullptr);
        if (c < 0) return;
        char buf[1024];
        const ssize_t n = recv(c, buf, sizeof buf, 0);
        if (n > 0) request.assign(buf, size_t(n));
        const std::string body = "<ObjectData><Name>Ball</Name><pos_y>0.5</pos_y></ObjectData>";
        // The reply gives no length. With HTTP/1.0 the body then ends when the connection closes,
        // so the close below is what completes it.
        const std::string reply = "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n\r\n" + body;
        send(c, reply.data(), reply.size(), 0);
        close(c);
    });
    const auto got = XMLTool::LoadXml<ObjectData>(url);
    // Joined before the socket is closed, so accept is never left working on a closed descriptor,
    // and before the assertion, since returning with a thread still joinable would end the whole
    // process.
    answer.join();
    close(server);
    ASSERT_TRUE(got) << (mErrors.empty() ? "" : mErrors[0]);
    EXPECT_EQ(got->Name, "Ball");
    EXPECT_EQ(got->pos_y, 0.5f);
    // The request line has to carry only the path, without the host and port of the address.
    EXPECT_TRUE(request.starts_with("GET /scene.xml HTTP/1.0\r\n")) << request;
}

TEST_F(XmlTest, FetchFromAServerThatNeverAnswersStopsAtTheTimeLimit) {
    std::string url;
    // Nothing ever accepts here, yet the connection still succeeds through the listen queue. The
    // fetch therefore gets as far as waiting for a reply, which is the wait to be limited.
    const int server = Listen(url);
    ASSERT_GE(server, 0);

    // The limit is shared by the whole process, so it is put back right after the fetch, before
    // the checks.
    const int saved = XMLTool::FetchTimeoutMs;
    XMLTool::FetchTimeoutMs = 300;
    const auto start = std::chrono::steady_clock::now();
    const auto got = XMLTool::LoadXml<XMLScene>(url);
    const auto took = std::chrono::steady_clock::now() - start;
    XMLTool::FetchTimeoutMs = saved;
    close(server);

    EXPECT_FALSE(got);
    // The lower bound shows that the fetch really waited and did not fail at once, with 50 ms of
    // slack under the 300 set. The upper bound shows that it was this limit that ended it.
    EXPECT_GE(took, std::chrono::milliseconds(250));
    EXPECT_LT(took, std::chrono::seconds(3));
    EXPECT_TRUE(Logged("timed out")) << (mErrors.empty() ? "" : mErrors[0]);
}

TEST_F(XmlTest, SaveRaisesItsThreeErrors) {
    const XMLScene s;
    // The inner catch checks the message and throws again, so that EXPECT_THROW can still check
    // the type.
    EXPECT_THROW(
        {
            try {
                // The record type has to be spelled out because it cannot be deduced from nullptr.
                XMLTool::SaveXml<XMLScene>(nullptr, "a.xml");
            } catch (const std::invalid_argument& e) {
                EXPECT_STREQ(e.what(), "Parameter humanResource is null!");
                throw;
            }
        },
        std::invalid_argument);
    try {
        XMLTool::SaveXml(&s, "");
        ADD_FAILURE();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "The filepath is null!");
    }
    // Outside the data folder, or where no folder can be made.
    WriteFile(Data() / "blocker", "x");
    // The first two paths name the same file, once in full and once by climbing out of the data
    // folder. The third needs a folder where a plain file already stands.
    for (const std::string& path : {(mDir / "out.xml").string(), std::string("../out.xml"),
                                    std::string("blocker/sub/a.xml")}) {
        try {
            XMLTool::SaveXml(&s, path);
            ADD_FAILURE() << path;
        } catch (const std::runtime_error& e) {
            // invalid_argument is not a runtime_error, so an argument error raised here by mistake
            // would escape this catch and fail the test.
            EXPECT_STREQ(e.what(), "Xml serialization failed!") << path;
        }
        // The refusal must come before anything is written: no file may be left outside the data
        // folder.
        EXPECT_FALSE(std::filesystem::exists(mDir / "out.xml"));
    }
}

TEST_F(XmlTest, EditsInPlace) {
    const auto file = Data() / "list.xml";
    WriteFile(
        file,
        R"(<?xml version="1.0"?><root><list><item a="1"><x/></item><item a="2" b="3"><y/></item></list></root>)");
    const std::string path = file.string();

    // Positions count from 0, so this is the second item. Removing strips its attributes and
    // children but leaves the empty element, which is why the positions of the others do not
    // shift.
    XMLTool::RemoveXmlInfomation(path, 1, "/root/list");
    XMLTool::ModifyXmlInformation(path, 0, "/root/list", "a", "9");
    XMLTool::AddXmlInformation(path, "/root/list", "item", "a", "new");
    EXPECT_TRUE(mErrors.empty()) << mErrors[0];

    // The result is read with the XML library directly and not with the tool under test, so a
    // fault in the tool's own reading cannot hide one in its writing.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(file.c_str()));
    const auto list = doc.select_node("/root/list").node();
    auto first = list.first_child();
    EXPECT_STREQ(first.attribute("a").value(), "9");
    // Changing the attribute must leave the element's children alone.
    EXPECT_TRUE(first.child("x"));
    auto second = first.next_sibling();
    EXPECT_FALSE(second.first_attribute());
    EXPECT_FALSE(second.first_child());
    // The added item goes after the last one, behind the emptied element.
    EXPECT_STREQ(second.next_sibling().attribute("a").value(), "new");
    // Two original items and the added one: the emptied element still counts.
    EXPECT_EQ(XMLTool::GeXmlLineCount(path, "/root/list"), 3);
}

TEST_F(XmlTest, FailedEditsLeaveTheFileAsItWas) {
    const auto file = Data() / "list.xml";
    const std::string original = R"(<root><list><item a="1"/></list></root>)";
    WriteFile(file, original);
    const std::string path = file.string();
    // Five edits follow that cannot be done: a position past the only item, a path that matches
    // nothing, a path that is not valid XPath, a missing file, and an attribute that is not there.
    XMLTool::ModifyXmlInformation(path, 5, "/root/list", "a", "9");
    XMLTool::RemoveXmlInfomation(path, 0, "/root/none");
    XMLTool::AddXmlInformation(path, "/root/list[", "item", "a", "x");
    XMLTool::ModifyXmlInformation((Data() / "missing.xml").string(), 0, "/root", "a", "1");
    // An attribute the element does not have is not created.
    XMLTool::ModifyXmlInformation(path, 0, "/root/list", "b", "9");
    // Each failed edit logs one message and throws nothing, so a caller learns of the failure only
    // from the log.
    ASSERT_EQ(mErrors.size(), 5u);
    for (const auto& e : mErrors) EXPECT_TRUE(e.starts_with(" data error.")) << e;
    // Compared byte for byte, so even writing the same content back in another layout would show.
    EXPECT_EQ(ReadFile(file), original);
    // The count behaves differently from the edits: a path that matches nothing throws.
    EXPECT_THROW(XMLTool::GeXmlLineCount(path, "/root/none"), std::runtime_error);
}

// A name outside the XML name rules is refused before anything is written, so the file still
// parses; a name inside them, letters of any script included, is written and reads back.
TEST_F(XmlTest, EditsRefuseNamesThatAreNotXmlNames) {
    const auto file = Data() / "list.xml";
    const std::string original = R"(<root><list><item a="1"/></list></root>)";
    WriteFile(file, original);
    const std::string path = file.string();
    // In each case one of the two names is bad and the other good, so both the element and the
    // attribute have to be checked.
    struct Case {
        const char* element;
        const char* attribute;
    };
    // The last two are broken UTF-8: the byte ff never occurs in it, and e4 b8 is a three-byte
    // character cut short. The name holding a=\"x\" b would otherwise put two attributes into the
    // file.
    for (const Case c :
         {Case{"bad name", "a"}, Case{"1item", "a"}, Case{"item", "a b"}, Case{"item>", "a"},
          Case{"item", "a=\"x\" b"}, Case{"", "a"}, Case{"item", ""}, Case{"-item", "a"},
          Case{"it\xff", "a"}, Case{"item", "\xe4\xb8"}}) {
        SCOPED_TRACE(std::string(c.element) + " / " + c.attribute);
        mErrors.clear();
        XMLTool::AddXmlInformation(path, "/root/list", c.element, c.attribute, "x");
        ASSERT_EQ(mErrors.size(), 1u);
        EXPECT_TRUE(mErrors[0].starts_with(" data error.")) << mErrors[0];
        EXPECT_EQ(ReadFile(file), original);
    }
    mErrors.clear();
    // Digits, the hyphen and the dot are allowed after the first character, though 1item and -item
    // were refused above. The attribute name may contain a colon.
    XMLTool::AddXmlInformation(path, "/root/list", "\xe5\xb0\x8f_item-2.x", "ns:a", "x");
    EXPECT_TRUE(mErrors.empty());
    // The original item and this one, so none of the refused names added an element.
    EXPECT_EQ(XMLTool::GeXmlLineCount(path, "/root/list"), 2);
}

}  // namespace
}  // namespace datatest
