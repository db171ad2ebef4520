// The C++ client and the extension must agree on every name and signature:
// the client's constants against the interface XML the extension loads, and
// the names the extension's code and metadata use.
#include "platform/gnome/bridge_protocol.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace platform::gnome::protocol {
namespace {

// If the path cannot be opened, nothing is read and an empty string is returned. The checks that
// follow then fail instead of crashing.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The build supplies this directory. Its last path component must be the extension UUID, which the
// metadata test checks.
const std::string kExtensionDir = QUILLFEN_EXTENSION_DIR;

struct Signature {
  std::string in;
  std::string out;
  bool isSignal = false;
};

// Members of the one interface in the XML, comments left out.
std::map<std::string, Signature> Members(std::string xml, std::string* interfaceName) {
  // Comments are removed first so that a member inside an XML comment is not counted.
  xml = std::regex_replace(xml, std::regex("<!--[\\s\\S]*?-->"), "");
  std::smatch found;
  if (std::regex_search(xml, found, std::regex("<interface name=\"([^\"]+)\""))) *interfaceName = found[1];
  std::map<std::string, Signature> members;
  // The \1 back-reference makes each element end with its own kind of closing tag. The lazy body
  // stops at the first such tag.
  const std::regex member("<(method|signal) name=\"([^\"]+)\"\\s*>([\\s\\S]*?)</\\1>");
  const std::regex arg("<arg\\b([^>]*)/>");
  const std::regex type("type=\"([^\"]+)\"");
  const std::regex direction("direction=\"(in|out)\"");
  for (std::sregex_iterator it(xml.begin(), xml.end(), member), end; it != end; ++it) {
    Signature signature;
    signature.isSignal = (*it)[1] == "signal";
    const std::string body = (*it)[3];
    for (std::sregex_iterator a(body.begin(), body.end(), arg); a != end; ++a) {
      const std::string attributes = (*a)[1];
      std::smatch t;
      std::smatch d;
      std::regex_search(attributes, t, type);
      // An arg without direction="out" counts as input, so a signal's args all go to `in`. For
      // example, args "s" in and "a(su)" out give in "s" and out "a(su)".
      const bool out = std::regex_search(attributes, d, direction) && d[1] == "out";
      (out ? signature.out : signature.in) += t[1];
    }
    // A name that appears twice keeps only the last element with that name.
    members[(*it)[2]] = signature;
  }
  return members;
}

TEST(BridgeProtocolTest, ClientConstantsMatchTheInterfaceXml) {
  std::string interfaceName;
  const auto members = Members(ReadFile(kExtensionDir + "/org.quillfen.WindowBridge1.xml"), &interfaceName);
  EXPECT_EQ(interfaceName, kInterface);
  // Equal sizes, together with every expected name being found, mean the two member sets match
  // exactly.
  ASSERT_EQ(members.size(), std::size(kMembers));
  for (const Member& expected : kMembers) {
    const auto it = members.find(expected.name);
    ASSERT_NE(it, members.end()) << expected.name << " is not in the XML";
    // In kMembers, a null `out` marks a signal.
    EXPECT_EQ(it->second.isSignal, expected.out == nullptr) << expected.name;
    EXPECT_EQ(it->second.in, expected.in) << expected.name;
    EXPECT_EQ(it->second.out, expected.out != nullptr ? expected.out : "") << expected.name;
  }
  // ListWindows returns an array of window records, and WindowOpened carries a single record.
  EXPECT_EQ(std::string("a(") + kWindowRecord + ")", kListWindows.out);
  EXPECT_EQ(kWindowOpened.in, std::string(kWindowRecord));
}

TEST(BridgeProtocolTest, ExtensionCodeAndMetadataUseTheSameNames) {
  const std::string bridge = ReadFile(kExtensionDir + "/bridge.js");
  // bridge.js must spell each name as a single-quoted string literal.
  EXPECT_NE(bridge.find(std::string("'") + kBusName + "'"), std::string::npos);
  EXPECT_NE(bridge.find(std::string("'") + kObjectPath + "'"), std::string::npos);
  EXPECT_NE(bridge.find(std::string("'") + kInterface + ".xml'"), std::string::npos);
  const std::string metadata = ReadFile(kExtensionDir + "/metadata.json");
  EXPECT_NE(metadata.find(std::string("\"uuid\": \"") + kExtensionUuid + "\""), std::string::npos);
  // The extension directory's last path component must equal the UUID in metadata.json.
  EXPECT_EQ(kExtensionDir.substr(kExtensionDir.rfind('/') + 1), kExtensionUuid);
}

}  // namespace
}  // namespace platform::gnome::protocol
