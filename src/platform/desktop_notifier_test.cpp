/*
 * Drives the freedesktop notifier and NoticeServices against a private message bus, where
 * FakeServer answers the notification calls on its own thread and records what it gets. A test
 * calls notify_rich, notify_plain or post, the call crosses the bus to on_call, and the test then
 * reads copies of the recorded methods and notices under a mutex. The fixture brings the bus up
 * before it makes the notifier, and a FakeServer's constructor waits until its object and bus name
 * have been set up. Sounds go to a fake player, so the tests can also check when one is played.
 */
#include "platform/desktop_notifier_freedesktop.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/testing/temp_dir.h"
#include "platform/notice_services.h"
#include "platform/testing/fake_platform.h"

namespace ormavel::platform {
namespace {

namespace fs = std::filesystem;
using base::testing::TempDir;

// GDBus checks incoming arguments against this description and refuses a call that does not match,
// so on_call can unpack them unchecked. The in arguments of Notify must stay in step with the
// format string there.
constexpr const char* kServerXml =
    "<node><interface name='org.freedesktop.Notifications'>"
    "<method name='GetServerInformation'><arg direction='out' type='s'/><arg direction='out' type='s'/>"
    "<arg direction='out' type='s'/><arg direction='out' type='s'/></method>"
    "<method name='GetCapabilities'><arg direction='out' type='as'/></method>"
    "<method name='Notify'><arg direction='in' type='s'/><arg direction='in' type='u'/><arg direction='in' type='s'/>"
    "<arg direction='in' type='s'/><arg direction='in' type='s'/><arg direction='in' type='as'/>"
    "<arg direction='in' type='a{sv}'/><arg direction='in' type='i'/><arg direction='out' type='u'/></method>"
    "</interface></node>";

struct Notified {
  std::string summary;
  std::string body;
  std::map<std::string, std::string> hints;  // printed values
};

/// A notification server on the bus, on its own thread and loop (the code under test calls it
/// synchronously), recording the calls and notices it gets.
class FakeServer {
 public:
  struct Options {
    bool markup = false;
    bool refuse_notices = false;
  };
  // The thread is started in the body, not in the initialiser list: thread_ is declared before the
  // mutex, the condition and loop_, and serve uses all three. The wait ends when serve has
  // published its loop, which it does after registering the object and requesting the name.
  FakeServer(const char* address, Options options) : options_(options) {
    thread_ = std::thread([this, address = std::string(address)] { serve(address); });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return loop_ != nullptr; });
  }
  ~FakeServer() {
    // Through the loop's own context: a quit made before the loop runs would be lost, and the join would wait forever.
    GSource* quit = g_idle_source_new();
    g_source_set_callback(
        quit,
        [](gpointer loop) {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          // One quit is enough, so the source is removed after its first run.
          return G_SOURCE_REMOVE;
        },
        loop_, nullptr);
    g_source_attach(quit, g_main_loop_get_context(loop_));
    g_source_unref(quit);
    // serve and on_call use the members, so the thread must end before they are destroyed. By then
    // serve has also closed its connection, which gives up the bus name for the next server of a
    // test that loops.
    thread_.join();
  }
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  // Returns a copy, as the server thread may append while the caller reads.
  std::vector<std::string> methods() {
    std::lock_guard lock(mutex_);
    return methods_;
  }
  std::vector<Notified> notices() {
    std::lock_guard lock(mutex_);
    return notices_;
  }

 private:
  void serve(const std::string& address) {
    GMainContext* context = g_main_context_new();
    // GDBus delivers an object's calls to the context that was the thread's default at
    // registration. Without this push they would go to the global context, which nobody runs while
    // a test waits in a synchronous call.
    g_main_context_push_thread_default(context);
    // A connection of its own rather than the process's shared session connection, so server and
    // notifier are separate peers on the bus. The message bus flag makes GIO register with the
    // bus, which the name request below depends on.
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kServerXml, nullptr);
    static const GDBusInterfaceVTable vtable = {on_call, nullptr, nullptr, {}};
    g_dbus_connection_register_object(connection, "/org/freedesktop/Notifications", node->interfaces[0], &vtable, this,
                                      nullptr, nullptr);
    g_dbus_node_info_unref(node);
    // The name is requested after the object is registered, so a client that finds the name also
    // finds the object behind it.
    GVariant* owned = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.Notifications", 0u), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (owned) g_variant_unref(owned);
    GMainLoop* loop = g_main_loop_new(context, FALSE);
    {
      // Publishing the loop under the mutex pairs with the constructor's wait, which checks loop_
      // under the same lock and so cannot miss the change.
      std::lock_guard lock(mutex_);
      loop_ = loop;
    }
    changed_.notify_all();
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  // Runs on the server thread for each call. The method name is recorded first, so refused notices
  // count as calls too, and a notice is stored before its reply is sent: once a synchronous post
  // has returned, notices() already holds it.
  static void on_call(GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant* args,
                      GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<FakeServer*>(data);
    std::lock_guard lock(self->mutex_);
    self->methods_.emplace_back(method);
    const std::string name = method;
    if (name == "GetServerInformation") {
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "fake", "tests", "1", "1.2"));
    } else if (name == "GetCapabilities") {
      GVariantBuilder list;
      g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
      g_variant_builder_add(&list, "s", "body");
      if (self->options_.markup) g_variant_builder_add(&list, "s", "body-markup");
      // Building the value from the list also ends and clears the builder, so it needs no cleanup
      // of its own.
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(as)", &list));
    } else if (self->options_.refuse_notices) {
      // Nothing is stored in notices_ on this path. The tests expect the message text back without
      // the D-Bus error name.
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.Notifications.Error.Full",
                                                 "too many notices");
    } else {
      Notified notice;
      const char *summary = nullptr, *body = nullptr;
      GVariant* hints = nullptr;
      // The "&s" strings are borrowed from args and are therefore copied into the notice, while
      // "@a{sv}" hands over a new reference to the hints that is released below. Null pointers
      // skip the arguments the tests do not look at.
      g_variant_get(args, "(&su&s&s&s^a&s@a{sv}i)", nullptr, nullptr, nullptr, &summary, &body, nullptr, &hints, nullptr);
      notice.summary = summary;
      notice.body = body;
      GVariantIter iter;
      g_variant_iter_init(&iter, hints);
      const char* key = nullptr;
      GVariant* value = nullptr;
      while (g_variant_iter_next(&iter, "{&sv}", &key, &value)) {
        // The printed form keeps the quotes of a string and leaves out type annotations: a string
        // hint reads 'com.ormavel.mac' with its quotes, a boolean reads true. Expected hint values
        // must be written the same way.
        gchar* printed = g_variant_print(value, FALSE);
        notice.hints[key] = printed;
        g_free(printed);
        g_variant_unref(value);
      }
      g_variant_unref(hints);
      self->notices_.push_back(std::move(notice));
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 7u));
    }
  }

  Options options_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  GMainLoop* loop_ = nullptr;
  std::vector<std::string> methods_;
  std::vector<Notified> notices_;
};

/// The real notifier, counting how often the server's presence is asked.
class CountingNotifier : public DesktopNotifier {
 public:
  int reaches = 0;
  bool reach_server() override {
    ++reaches;
    return real_->reach_server();
  }
  // Forwarded without counting, so reaches shows the presence questions alone.
  std::optional<std::string> post(const DesktopNotice& notice) override { return real_->post(notice); }

 private:
  std::unique_ptr<DesktopNotifier> real_ = make_desktop_notifier();
};

/// A private bus, sounds in $XDG_DATA_HOME/sounds, and notice services with the real notifier.
class NotifierTest : public ::testing::Test {
 protected:
  GTestDBus* bus = nullptr;
  TempDir data;
  testing::FakeSoundPlayer* player = nullptr;
  CountingNotifier* notifier = nullptr;
  std::unique_ptr<NoticeServices> services;

  void SetUp() override {
    bus = g_test_dbus_new(G_TEST_DBUS_NONE);
    // Also points DBUS_SESSION_BUS_ADDRESS at the private bus, so it must come before anything
    // connects to the session bus.
    g_test_dbus_up(bus);
    ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    fs::create_directories(data / "sounds");
    std::ofstream(data / "sounds/Ormavel Done.wav") << "RIFF";
    auto fake_player = std::make_unique<testing::FakeSoundPlayer>();
    // The plain pointers are taken before ownership moves into the services. They stay usable
    // until TearDown resets the services.
    player = fake_player.get();
    auto counting = std::make_unique<CountingNotifier>();
    notifier = counting.get();
    services = std::make_unique<NoticeServices>(std::make_unique<testing::FakeLauncherBadge>(), std::move(counting),
                                                std::move(fake_player));
  }
  void TearDown() override {
    // Stopping the test bus waits for the shared session connection to be released, so the
    // services, which own the notifier, go first.
    services.reset();
    ::unsetenv("XDG_DATA_HOME");
    g_test_dbus_down(bus);
    g_object_unref(bus);
  }
  [[nodiscard]] const char* address() const { return g_test_dbus_get_bus_address(bus); }
};

TEST_F(NotifierTest, RichNoticesCarryTitleSubtitleImageAndOurOwnSound) {
  FakeServer server(address(), {});
  std::ofstream(data / "icon.png") << "png";
  fs::create_directories(data / "folder.png");
  const std::string icon = (data / "icon.png").string();
  struct Case {
    const char* what;
    DesktopNotice notice;
    std::optional<std::string> sound;
    std::string body;
    std::optional<std::string> image_hint;
    bool played;
  };
  // The body joins subtitle and body with a newline, "main" and "done" giving "main\ndone", and an
  // empty subtitle adds no blank line. A missing file or a folder as image drops the hint but
  // still sends the notice, and an unknown sound name plays nothing without making the notice
  // fail.
  const std::vector<Case> cases = {
      {"all fields", {"Build", "main", "done", icon}, "Ormavel Done", "main\ndone", "'" + icon + "'", true},
      {"missing image", {"Build", "main", "done", (data / "none.png").string()}, "", "main\ndone", std::nullopt, false},
      {"folder as image", {"Build", "main", "done", (data / "folder.png").string()}, std::nullopt, "main\ndone",
       std::nullopt, false},
      {"empty subtitle", {"Build", "", "done", std::nullopt}, "Ormavel Done", "done", std::nullopt, true},
      {"unknown sound", {"Build", "", "done", std::nullopt}, "Nothing", "done", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // One server serves all the cases and its list keeps growing, so each case checks for exactly
    // one more notice. The player's list is cleared instead.
    const auto before = server.notices().size();
    player->played.clear();
    EXPECT_EQ(services->notify_rich(c.notice, c.sound.value_or("")), std::nullopt);
    const auto notices = server.notices();
    ASSERT_EQ(notices.size(), before + 1);
    const auto& got = notices.back();
    EXPECT_EQ(got.summary, "Build");
    EXPECT_EQ(got.body, c.body);
    EXPECT_EQ(got.hints.at("desktop-entry"), "'com.ormavel.mac'");
    // Expected even where no sound is played: the server is told to stay silent whatever the sound
    // name was.
    EXPECT_EQ(got.hints.at("suppress-sound"), "true");
    // Comparing optionals tells an absent hint from one with a wrong value.
    EXPECT_EQ(got.hints.contains("image-path") ? std::optional(got.hints.at("image-path")) : std::nullopt,
              c.image_hint);
    EXPECT_EQ(player->played, c.played ? std::vector<fs::path>{data / "sounds/Ormavel Done.wav"}
                                       : std::vector<fs::path>{});
  }
  // The sender registration is one question for the run; capabilities are asked once too.
  const auto methods = server.methods();
  EXPECT_EQ(std::count(methods.begin(), methods.end(), "GetServerInformation"), 1);
  EXPECT_EQ(std::count(methods.begin(), methods.end(), "GetCapabilities"), 1);
  EXPECT_EQ(notifier->reaches, 1);
}

TEST_F(NotifierTest, BodiesAreEscapedOnlyForServersThatReadMarkup) {
  const std::string output = "<a href=\"https://x.test\">click</a> <img src=\"/etc/x.png\"/> & more";
  for (const bool markup : {false, true}) {
    SCOPED_TRACE(markup ? "body-markup" : "plain bodies");
    // Each pass needs a fresh server and a fresh notifier: capabilities are asked once per
    // notifier, so a reused one would keep the first pass's answer about markup. This local
    // notifier hides the fixture's.
    FakeServer server(address(), {.markup = markup});
    const auto notifier = make_desktop_notifier();
    EXPECT_EQ(notifier->post({"<b>Title</b>", "<i>sub</i>", output, std::nullopt}), std::nullopt);
    const auto notices = server.notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].summary, "<b>Title</b>");  // the summary is never read as markup
    EXPECT_EQ(notices[0].body, markup ? "&lt;i&gt;sub&lt;/i&gt;\n&lt;a href=&quot;https://x.test&quot;&gt;click&lt;/a&gt; "
                                        "&lt;img src=&quot;/etc/x.png&quot;/&gt; &amp; more"
                                      : "<i>sub</i>\n" + output);
  }
}

TEST_F(NotifierTest, FloodedTitlesAndBodiesAreCutBetweenCharacters) {
  // A million characters from a program: a title with a three-byte character across its bound,
  // and a body of markup.
  std::string title(kNoticeTitleBytes - 4, 't');
  for (int i = 0; i < 300'000; ++i) title += "漢";
  const std::string body = std::string(100, 'x') + std::string(1'000'000, '<');
  std::string shown_markup;
  // The same count as in the plain body: 4096 less 100 letters and 3 bytes of "…" leaves 3993 "<".
  // Escaped they take 15972 bytes, so the bound holds for the text before escaping, not for what
  // is sent.
  for (std::size_t i = 100; i < kNoticeBodyBytes - 3; ++i) shown_markup += "&lt;";
  for (const bool markup : {false, true}) {
    SCOPED_TRACE(markup ? "body-markup" : "plain bodies");
    FakeServer server(address(), {.markup = markup});
    const auto notifier = make_desktop_notifier();
    EXPECT_EQ(notifier->post({title, "", body, std::nullopt}), std::nullopt);
    const auto notices = server.notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].summary, std::string(kNoticeTitleBytes - 4, 't') + "…");
    // Cut before it is escaped, so no escape is cut in two.
    EXPECT_EQ(notices[0].body, std::string(100, 'x') + (markup ? shown_markup : std::string(kNoticeBodyBytes - 103, '<')) + "…");
  }
}

TEST_F(NotifierTest, WithoutAServerEveryRichNoticeFailsAfterOneQuestion) {
  const DesktopNotice notice{"Build", "", "done", std::nullopt};
  EXPECT_EQ(services->notify_rich(notice, "Ormavel Done"), std::string(kNoSenderMessage));
  // A server that appears later is not asked again within the run.
  FakeServer server(address(), {});
  EXPECT_EQ(services->notify_rich(notice, "Ormavel Done"), std::string(kNoSenderMessage));
  // Two notices, one question: the failed answer is kept just as a good one would be.
  EXPECT_EQ(notifier->reaches, 1);
  EXPECT_TRUE(server.notices().empty());
  EXPECT_TRUE(player->played.empty());
}

TEST_F(NotifierTest, AFailedPostGivesTheServersErrorAndNoSound) {
  FakeServer server(address(), {.refuse_notices = true});
  EXPECT_EQ(services->notify_rich({"Build", "", "done", std::nullopt}, "Ormavel Done"),
            std::string(kPostFailedPrefix) + "too many notices");
  // A plain notice passes the server's message on as it is, whereas the rich one above puts
  // kPostFailedPrefix before it.
  EXPECT_EQ(services->notify_plain("Build", "done", "Ormavel Done"), "too many notices");
  EXPECT_TRUE(player->played.empty());
}

TEST_F(NotifierTest, PlainNoticesNeedNoRegistration) {
  FakeServer server(address(), {});
  EXPECT_EQ(services->notify_plain("コマンド完了", "zsh：3秒 / 成功", "Ormavel Done"), std::nullopt);
  EXPECT_EQ(services->notify_plain("Build", "done", ""), std::nullopt);
  const auto notices = server.notices();
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].summary, "コマンド完了");
  EXPECT_EQ(notices[0].body, "zsh：3秒 / 成功");
  // One entry for two notices, since the second has an empty sound name.
  EXPECT_EQ(player->played, std::vector<fs::path>{data / "sounds/Ormavel Done.wav"});
  EXPECT_EQ(notifier->reaches, 0);
}

}  // namespace
}  // namespace ormavel::platform
