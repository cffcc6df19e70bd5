// Realistic backend log lines, as browser automation, HTTP and mail clients,
// shell traces and configuration dumps write them: every secret in them is
// masked, and the ordinary lines of the same shapes come out as they went in.
#include "sidecar/redact.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sidecar {
namespace {

struct CorpusLine {
  std::string line;
  std::vector<std::string> secrets;  // none may survive
  std::vector<std::string> kept = {};  // these must survive
};

// One log, in order: a few lines depend on the lines above them (a mail
// client's password follows the server's prompt for it).
const std::vector<CorpusLine>& corpus() {
  static const std::vector<CorpusLine> lines = {
      // Cookie records: a storage-state dump, a cookie list's repr, a record
      // named for a secret, a cookie jar's lines, a cookie object's repr.
      {"2026-05-10 09:14:02,118 DEBUG linkedin.session: storage state {\"cookies\": [{\"name\": \"li_at\", "
       "\"value\": \"AQEDATnR4kQFb1xUAAABjw3mZ1gAAAGPMnLdWE0AtWZ9\", \"domain\": \".www.linkedin.com\", \"path\": "
       "\"/\", \"expires\": 1781234567.5, \"httpOnly\": true, \"secure\": true, \"sameSite\": \"None\"}], "
       "\"origins\": []}",
       {"AQEDATnR4kQFb1xUAAABjw3mZ1gAAAGPMnLdWE0AtWZ9"},
       {"\"domain\": \".www.linkedin.com\"", "\"origins\": []}"}},
      {"2026-05-10 09:14:03,402 DEBUG indeed.driver: get_cookies() -> [{'domain': '.indeed.com', 'expiry': "
       "1781234567, 'httpOnly': True, 'name': 'CTK', 'path': '/', 'sameSite': 'Lax', 'secure': True, 'value': "
       "'1hq3v2k8ej9kf801'}, {'domain': 'secure.indeed.com', 'httpOnly': True, 'name': 'SOCK', 'path': '/', "
       "'secure': True, 'value': '\"hV5rnBdK2pqg0Ef4Ix1z3Wc8=\"'}]",
       {"1hq3v2k8ej9kf801", "hV5rnBdK2pqg0Ef4Ix1z3Wc8="},
       {"'name': 'SOCK'"}},
      {"2026-05-10 09:14:05,877 INFO glassdoor: session restored from {\"name\": \"session_token\", \"value\": "
       "\"gd5f2a9c71e04b3d8a6c\", \"domain\": \".glassdoor.com\", \"path\": \"/\"}",
       {"gd5f2a9c71e04b3d8a6c"},
       {"\"value\":"}},
      {"2026-05-10 09:14:06,010 DEBUG playwright: context.add_cookies([{'name': 'JSESSIONID', 'value': "
       "'ajax:4417362287641859210', 'domain': '.linkedin.com', 'path': '/'}])",
       {"4417362287641859210"}},
      {"2026-05-10 09:14:06,311 DEBUG jar: .ziprecruiter.com\tTRUE\t/\tTRUE\t1781234567\tzva\t"
       "8c1f6e0b3b7d4b8e9d412f6a7c0e5d93",
       {"8c1f6e0b3b7d4b8e9d412f6a7c0e5d93"},
       {".ziprecruiter.com\tTRUE\t/\tTRUE\t1781234567\tzva\t"}},
      {"#HttpOnly_.dice.com\tTRUE\t/\tTRUE\t0\tDICE_SESSION\tZGljZS1zZXNzaW9uLTk5MjE=", {"ZGljZS1zZXNzaW9uLTk5MjE="}},
      {"2026-05-10 09:14:07,002 DEBUG wellfound: jar=<RequestsCookieJar[Cookie(version=0, name='_wellfound', "
       "value='c0ffee42deadbeef1234', port=None, domain='.wellfound.com', path='/', secure=True)]>",
       {"c0ffee42deadbeef1234"}},

      // A secret's name written as words or in the plural.
      {"2026-05-10 09:15:11,230 WARNING openai: API key 7f3c9e2a51b84d06a9e1c3b5d7f20486 rejected (401)",
       {"7f3c9e2a51b84d06a9e1c3b5d7f20486"},
       {"rejected (401)"}},
      {"2026-05-10 09:15:11,231 INFO config: API key: b2f8e1d4c7a94e5f9b0c6d3a8e7f1204 (from settings)",
       {"b2f8e1d4c7a94e5f9b0c6d3a8e7f1204"}},
      {"2026-05-10 09:15:12,004 DEBUG settings loaded: {'api_keys': ['4f1e9c2b7a6d5e8f', '9b3c7e1a2d4f6b8c'], "
       "'region': 'us'}",
       {"4f1e9c2b7a6d5e8f", "9b3c7e1a2d4f6b8c"},
       {"'region': 'us'}"}},
      {"+ export API_KEYS=a1b2c3d4e5f60718,f0e1d2c3b4a59687", {"a1b2c3d4e5f60718", "f0e1d2c3b4a59687"}},
      {"2026-05-10 09:15:13,870 DEBUG vault: passwords: ['Tr0ub4dor&3', 'correct-horse-9']",
       {"Tr0ub4dor&3", "correct-horse-9"}},
      {"2026-05-10 09:15:14,001 DEBUG mail.accounts passwords = {\"ana@example.com\": \"Winter2026!\", "
       "\"jobs@example.com\": \"Spring2026?\"}",
       {"Winter2026!", "Spring2026?"}},
      {"2026-05-10 09:15:15,442 INFO stripe: using secret key rk9Q2wX7vB4nM8pL3kJ6hG1f for payouts",
       {"rk9Q2wX7vB4nM8pL3kJ6hG1f"},
       {"for payouts"}},

      // Command-line tools' password options, as a shell trace shows them.
      {"+ curl -sS -u corvane:Qm9vdHN0cmFwLTIwMjY https://api.greenhouse.io/v1/candidates",
       {"Qm9vdHN0cmFwLTIwMjY"},
       {"https://api.greenhouse.io/v1/candidates"}},
      {"+ curl --user 'ana.lima:Hunter2 sw0rdfish' -X POST https://hooks.example.com/apply",
       {"Hunter2", "sw0rdfish"},
       {"-X POST https://hooks.example.com/apply"}},
      {"+ mysqldump -h db.internal -u corvane -pZx8kQ2rW7 corvane_jobs", {"Zx8kQ2rW7"}, {"corvane_jobs"}},
      {"+ mysql -u root -p Rt00t-pass-2026 -e 'SHOW DATABASES'", {"Rt00t-pass-2026"}, {"-e 'SHOW DATABASES'"}},
      {"+ docker login -u ci-bot -p dckr9f8e7d6c5b4a3 registry.example.com", {"dckr9f8e7d6c5b4a3"},
       {"registry.example.com"}},
      {"+ redis-cli -h cache.internal -a 'r3d1s-Pa55' ping", {"r3d1s-Pa55"}, {"ping"}},
      {"+ sshpass -p 'S3cure Shell!' ssh deploy@10.0.0.7 'systemctl restart corvane'", {"S3cure", "Shell!"},
       {"'systemctl restart corvane'"}},
      {"+ lftp -u uploader,Ftp-Pa55w0rd sftp://files.example.com", {"Ftp-Pa55w0rd"}, {"sftp://files.example.com"}},
      {"+ http -a ana:Hunter2go POST https://api.example.com/jobs", {"Hunter2go"}, {"POST https://api.example.com/jobs"}},
      {"+ mongosh mongodb://db.internal:27017/corvane -u corvane -p M0ngo-S3cret --authenticationDatabase admin",
       {"M0ngo-S3cret"},
       {"--authenticationDatabase admin"}},
      // A password that holds a secret's name masks itself, not what follows.
      {"+ docker login -u ci -p password-2026-xq registry.example.com", {"password-2026-xq"}, {"registry.example.com"}},
      {"2026-05-10 09:16:02,551 DEBUG backup: running ['mysql', '-h', 'db', '-u', 'app', '-pW1nter2026', 'jobs']",
       {"W1nter2026"},
       {"'jobs']"}},

      // Protocol log-ins in clients' debug output: mail, IMAP, a key-value store.
      {"send: 'AUTH PLAIN AGFuYUBleGFtcGxlLmNvbQBIdW50ZXIyLXN3MHJkZmlzaA==\\r\\n'",
       {"AGFuYUBleGFtcGxlLmNvbQBIdW50ZXIyLXN3MHJkZmlzaA=="}},
      {"send: 'AUTH LOGIN YW5hQGV4YW1wbGUuY29t\\r\\n'", {"YW5hQGV4YW1wbGUuY29t"}},
      {"reply: b'334 UGFzc3dvcmQ6\\r\\n'", {}},
      {"reply: retcode (334); Msg: b'UGFzc3dvcmQ6'", {}},
      {"send: 'SHVudGVyMi1zdzByZGZpc2g=\\r\\n'", {"SHVudGVyMi1zdzByZGZpc2g="}},
      {"reply: b'235 2.7.0 Authentication successful\\r\\n'", {}, {"reply: b'235 2.7.0 Authentication successful\\r\\n'"}},
      {"  09:16:07.21 > b'KLMB3 LOGIN ana.lima \"Imap-S3cret Pa55\"'", {"Imap-S3cret", "Pa55"}, {"KLMB3 LOGIN"}},
      {"1715332442.123456 [0 127.0.0.1:51234] \"AUTH\" \"corvane\" \"Rd5-9xQ-pass\"", {"Rd5-9xQ-pass"}},
      {"redis> AUTH default kv-S3cret-77", {"kv-S3cret-77"}},

      // A value in a table's cell beside a secret's name; a value in curly quotes.
      {"│ OPENAI_API_KEY     │ 4e7f1a9c2b8d6e3f5a0b │", {"4e7f1a9c2b8d6e3f5a0b"}, {"│ OPENAI_API_KEY     │"}},
      {"| smtp_password | Gm4il-App-Pa55 |", {"Gm4il-App-Pa55"}, {"| smtp_password |"}},
      {"┃ secret ┃ s3cr3t-ValUe-9 ┃ loaded ┃", {"s3cr3t-ValUe-9"}, {"┃ loaded ┃"}},
      {"| DB_PASSWORD | Pl4in Batt3ry Stap1e | prod |", {"Pl4in", "Batt3ry", "Stap1e"}, {"| prod |"}},
      {"|token|tk-19f8e7d6c5b4|", {"tk-19f8e7d6c5b4"}},
      {"2026-05-10 09:17:40,300 INFO mailer: password: “Sm7p Pa55word” saved", {"Sm7p", "Pa55word"}, {"saved"}},
      {"2026-05-10 09:17:41,012 DEBUG pasted {“api_key”: “b7e2f9a1c4d8e3f6”}", {"b7e2f9a1c4d8e3f6"}},
      {"2026-05-10 09:17:42,660 DEBUG token=‘tk live 29af’ used", {"tk", "live", "29af"}, {"used"}},
  };
  return lines;
}

// Lines of the same shapes that hold no secret.
const std::vector<std::string>& ordinary_lines() {
  static const std::vector<std::string> lines = {
      "2026-05-10 09:14:02,118 DEBUG linkedin.session: {\"name\": \"li_at\", \"domain\": \".www.linkedin.com\", "
      "\"path\": \"/\", \"httpOnly\": true}",
      "2026-05-10 09:14:03,000 DEBUG form: {'name': 'first_name', 'value': 'Ana'}",
      "2026-05-10 09:15:11,230 WARNING openai: API key not set; AI answers are off",
      "2026-05-10 09:15:11,231 INFO settings: the API key is stored in your keychain",
      "2026-05-10 09:15:11,232 INFO valid options: --api-key, --password, --token",
      "usage: corvane-backend ['--api-key', '--password-file', '--port']",
      "2026-05-10 09:15:12,000 INFO passwords do not match the saved ones",
      "2026-05-10 09:15:12,001 INFO secrets manager unavailable, falling back to the keychain",
      "tokens used: 512 of 4096",
      "+ curl -sS -o /dev/null -w '%{http_code}' https://www.indeed.com/robots.txt",
      "curl: (7) Failed to connect to localhost port 8080 after 0 ms: Connection refused",
      "+ docker run -p 8080:80 -e TZ=UTC nginx:1.27",
      "+ psql -h db.internal -p 5432 -U corvane -d jobs -c 'select 1'",
      "+ mysql -u root -p",
      "send: 'QUIT\\r\\n'",
      "reply: b'221 2.0.0 Bye\\r\\n'",
      "2026-05-10 09:16:09,000 INFO user ana.lima logged in via LOGIN page",
      "| name | value | notes |",
      "│ region │ us-east-1 │",
      "2026-05-10 09:17:40,300 INFO mailer: subject “Your application to Acme” sent",
      "2026-05-10 09:17:40,301 INFO recruiter said ‘thanks, we’ll be in touch’",
  };
  return lines;
}

std::string corpus_text() {
  std::string text;
  for (const auto& c : corpus()) text += c.line + "\n";
  return text;
}

TEST(RedactCorpus, EverySecretMaskedAndTheLineAroundKept) {
  const std::string out = redact_log_tail(corpus_text());
  const auto lines = split_log_lines(out);
  ASSERT_EQ(lines.size(), corpus().size());
  std::size_t secrets = 0, visible = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& c = corpus()[i];
    for (const auto& secret : c.secrets) {
      ++secrets;
      if (lines[i].find(secret) == std::string_view::npos) continue;
      ++visible;
      ADD_FAILURE() << "shows " << secret << "\n" << c.line << "\n-> " << lines[i];
    }
    for (const auto& part : c.kept)
      EXPECT_NE(lines[i].find(part), std::string_view::npos) << "lost " << part << "\n" << c.line << "\n-> " << lines[i];
  }
  EXPECT_EQ(visible, 0u) << visible << " of " << secrets << " secrets visible";
  EXPECT_EQ(redact_log_tail(out), out);
}

TEST(RedactCorpus, OrdinaryLinesOfTheSameShapesUnchanged) {
  for (const auto& line : ordinary_lines()) EXPECT_EQ(redact_log_tail(line), line);
}

}  // namespace
}  // namespace sidecar
