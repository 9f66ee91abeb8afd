// CTest label: fiabilite_suite
// Every reader of a file from outside ends in bounded time, whatever the file holds: each reader
// is fed seeded random damage (flipped bits, cuts, stray marks, repeated or removed spans, and for
// the archives the XML of a part damaged and packed again), and each file is read under a
// deadline of its own. A reading past its deadline stops the whole program at once, naming the
// reader, the try and the file (in Base64), since a reader that spins never returns to be failed.
// The deadline is the processor time the reading thread takes, six times the time given (a
// processor shared with busy neighbours does less in each second it gives), so that a loaded
// machine does not count against the reader; a wall-clock bound of minutes stops a reading that
// blocks. A reader that spins never ends, and is stopped all the same.
// A few fixed files stand first, among them a YAML file holding only a comma.
#include "regles/modeles/import_modele.h"
#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_archives.h"
#include "regles/tableur/tableur_ecriture.h"
#include "regles/tableur/tableur_lecture.h"
#include "regles/tableur/tableur_vocabulaire.h"
#include "regles/tableur/tableur_xls.h"
#include "regles/tableur/tableur_yaml.h"
#include "socle/litteral.h"
#include "soutien/fabrique_archives.h"

#include <gtest/gtest.h>

#include <QDate>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <time.h>

using litteral::u;
using tableur::Valeur;

namespace {

using Horloge = std::chrono::steady_clock;

// How many times a reading's deadline its thread's processor time may take (see the head).
constexpr int FACTEUR_PROCESSEUR = 6;
// The wall-clock bound of one reading, whatever its deadline: a reader waits on nothing, so only
// one that blocks for ever reaches it, however busy the machine.
constexpr auto ATTENTE_MAX = std::chrono::minutes(4);

// The watch over one reading at a time: a thread of its own that ends the program when the
// reading under way has run past its deadline.
class Guet {
public:
    Guet() : fil_([this] { veiller(); }) {}
    ~Guet() {
        {
            std::lock_guard<std::mutex> g(verrou_);
            fin_ = true;
        }
        reveil_.notify_all();
        fil_.join();
    }

    // `lire` run under `delai` of this thread's processor time; how it ended is for the caller to
    // judge.
    void sous_delai(const std::string& quoi, const QByteArray& octets, std::chrono::milliseconds delai,
                    const std::function<void()>& lire) {
        {
            std::lock_guard<std::mutex> g(verrou_);
            quoi_ = quoi;
            octets_ = octets;
            if (pthread_getcpuclockid(pthread_self(), &horloge_du_fil_) != 0) horloge_du_fil_ = CLOCK_MONOTONIC;
            depart_processeur_ = temps_du_fil();
            delai_ = delai * FACTEUR_PROCESSEUR;
            echeance_murale_ = Horloge::now() + ATTENTE_MAX;
            en_cours_ = true;
        }
        lire();
        std::lock_guard<std::mutex> g(verrou_);
        en_cours_ = false;
    }

private:
    void veiller() {
        std::unique_lock<std::mutex> g(verrou_);
        while (!fin_) {
            reveil_.wait_for(g, std::chrono::milliseconds(100));
            if (!en_cours_) continue;
            const bool trop_de_calcul = temps_du_fil() - depart_processeur_ > delai_;
            if (trop_de_calcul || Horloge::now() > echeance_murale_) {
                std::fprintf(stderr, "\n%s : lecture au-delà de son délai (%s), fichier (Base64) :\n%s\n",
                             quoi_.c_str(), trop_de_calcul ? "temps de calcul" : "attente",
                             octets_.toBase64().constData());
                std::fflush(stderr);
                std::_Exit(EXIT_FAILURE);
            }
        }
    }

    // The processor time the reading thread has taken.
    std::chrono::nanoseconds temps_du_fil() const {
        timespec t{};
        clock_gettime(horloge_du_fil_, &t);
        return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
    }

    std::mutex verrou_;
    std::condition_variable reveil_;
    bool fin_ = false;
    bool en_cours_ = false;
    std::string quoi_;
    QByteArray octets_;
    clockid_t horloge_du_fil_ = CLOCK_MONOTONIC;
    std::chrono::nanoseconds depart_processeur_{};
    std::chrono::milliseconds delai_{};
    Horloge::time_point echeance_murale_{};
    std::thread fil_;
};

// How the readings of one reader ended.
struct Bilan {
    int lus = 0;
    int refuses = 0;
};

// One reader: its name, a sound file, the reading (rows or a refusal that is a sentence), and
// the deadline of one file.
struct Lecteur {
    std::string nom;
    QByteArray sain;
    std::function<void(const QByteArray&)> lire;
    std::chrono::milliseconds delai{5000};
    std::vector<const char*> marques;
    int essais = 200;
    // The archive's member whose XML is damaged and packed again, empty for a plain file.
    std::string partie = {};
    // Whether some damage is refused: a CSV or a plain text reads whatever bytes it is given.
    bool refuse = true;
};

class Alea {
public:
    explicit Alea(unsigned graine) : g_(graine) {}
    qsizetype entre(qsizetype a, qsizetype b) {
        return std::uniform_int_distribution<qsizetype>(a, std::max(a, b))(g_);
    }

    QByteArray abimer(QByteArray o, const std::vector<const char*>& marques) {
        if (o.isEmpty()) return o;
        switch (entre(0, 5)) {
        case 0:
            for (qsizetype k = 0, n = entre(1, 8); k < n; ++k) {
                const qsizetype p = entre(0, o.size() - 1);
                o[p] = static_cast<char>(o[p] ^ (1 << entre(0, 7)));
            }
            break;
        case 1: o.truncate(entre(0, o.size() - 1)); break;
        case 2:
            for (qsizetype k = 0, n = entre(1, 6); k < n; ++k)
                o.insert(entre(0, o.size()),
                         marques[static_cast<std::size_t>(entre(0, qsizetype(marques.size()) - 1))]);
            break;
        case 3: {
            const qsizetype a = entre(0, o.size() - 1);
            const QByteArray morceau = o.mid(a, entre(1, 40));
            o.insert(a, morceau.repeated(static_cast<int>(entre(1, 60))));
            break;
        }
        case 4: o.remove(entre(0, o.size() - 1), entre(1, 64)); break;
        default:
            // Digits changed for others: a file still well formed, its values out of bounds.
            for (qsizetype k = 0, n = entre(1, 12); k < n; ++k) {
                const qsizetype p = o.indexOf(QByteArray::number(entre(0, 9)), entre(0, o.size() - 1));
                if (p >= 0) o[p] = static_cast<char>("0123456789"[entre(0, 9)]);
            }
        }
        return o;
    }

private:
    std::mt19937 g_;
};

// The members of a sound archive, to pack them again around one damaged part.
std::vector<essai_archives::Membre> membres(const QByteArray& archive) {
    const tableur::Archive a(archive);
    std::vector<essai_archives::Membre> m;
    for (const QString& nom : a.noms()) m.push_back({nom.toStdString(), a.lire(nom), nom == QLatin1String("mimetype")});
    return m;
}

Bilan endommager(Guet& guet, const Lecteur& l, unsigned graine) {
    Alea alea(graine);
    Bilan bilan;
    const std::vector<essai_archives::Membre> sains =
        l.partie.empty() ? std::vector<essai_archives::Membre>{} : membres(l.sain);
    for (int essai = 0; essai < l.essais; ++essai) {
        QByteArray o;
        if (!l.partie.empty() && essai % 2 == 0) {
            // The XML met by the reader itself, the archive sound around it.
            std::vector<essai_archives::Membre> m = sains;
            for (essai_archives::Membre& x : m)
                if (x.nom == l.partie) x.contenu = alea.abimer(x.contenu, l.marques);
            o = essai_archives::archive(m);
        } else {
            o = alea.abimer(l.sain, l.marques);
            if (alea.entre(0, 2) == 0) o = alea.abimer(o, l.marques);
        }
        const std::string quoi = l.nom + " essai " + std::to_string(essai);
        guet.sous_delai(quoi, o, l.delai, [&] {
            try {
                l.lire(o);
                ++bilan.lus;
            } catch (const FichierIllisible& e) {
                EXPECT_TRUE(e.message().endsWith(QLatin1Char('.'))) << quoi << " : " << e.message().toStdString();
                ++bilan.refuses;
            } catch (const ImportImpossible& e) {
                EXPECT_TRUE(e.message().endsWith(QLatin1Char('.'))) << quoi << " : " << e.message().toStdString();
                ++bilan.refuses;
            } catch (const std::exception& e) {
                ADD_FAILURE() << quoi << " : " << e.what();
            }
        });
    }
    return bilan;
}

// ---- The sound files ----

QList<QList<Valeur>> rangees() {
    QList<QList<Valeur>> r{{u("Nom"), u("Prénom"), u("Sexe"), u("Date de naissance"), u("Moyenne")}};
    for (int i = 0; i < 30; ++i)
        r.append(
            {u("Dalomé ") + QString::number(i), u("Nafi"), u("F"), QDate(2014, 1 + i % 12, 1 + i % 28), 10.5 + i % 9});
    return r;
}

tableur::FeuilleEcrite feuille() {
    tableur::FeuilleEcrite f;
    f.nom = u("Élèves");
    f.lignes = rangees();
    return f;
}

QByteArray csv() {
    QByteArray o = "sep=;\r\nNom;Pr\xe9nom;Sexe;Date de naissance;Moyenne\r\n";
    for (int i = 0; i < 30; ++i)
        o += "Dalom\xe9 " + QByteArray::number(i) + ";\"Nafina; dite \"\"Nafi\"\"\";F;12/03/2014;1" +
             QByteArray::number(i % 9) + ",5\r\n";
    return o;
}

QByteArray json_liste() {
    QByteArray o = "{\"ecole\": \"Lyc\xc3\xa9\x65\", \"eleves\": [\n";
    for (int i = 0; i < 20; ++i)
        o += (i ? ",\n" : "") + QByteArray("{\"Nom\": \"Dalom\xc3\xa9 ") + QByteArray::number(i) +
             "\", \"Sexe\": \"F\", \"Note\": 12.5, \"Boursier\": true, \"Options\": [\"latin\", {\"n\": null}]}";
    return o + "\n]}";
}

QByteArray yaml_liste() {
    QByteArray o = "ecole: Lyc\xc3\xa9\x65\neleves:\n";
    for (int i = 0; i < 20; ++i)
        o += "  - Nom: Dalom\xc3\xa9 " + QByteArray::number(i) +
             "\n    Tel: 0612345670\n    Date: 2014-03-12\n    Oui: yes\n    Options: [latin, {n: ~}]\n";
    return o;
}

QByteArray docx() {
    return essai_archives::archive(
        {{"[Content_Types].xml", "<Types/>"},
         {"word/document.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document "
          "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
          "<w:p><w:r><w:t>Certificat de {eleve.</w:t></w:r><w:r><w:t>nom}</w:t></w:r></w:p>"
          "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>A1</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
          "<w:p><w:r><w:t xml:space=\"preserve\"> Fait le {date.jour} &amp; sign\xc3\xa9 </w:t></w:r></w:p>"
          "</w:body></w:document>"}});
}

QByteArray odt() {
    return essai_archives::archive(
        {{"mimetype", "application/vnd.oasis.opendocument.text", true},
         {"content.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
                         "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                         "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:text>"
                         "<text:h>Titre</text:h><text:p>Un<text:s/>deux <text:span>trois</text:span></text:p>"
                         "<text:p>Note<text:note><text:p>bas</text:p></text:note></text:p></office:text></office:body>"
                         "</office:document-content>"}});
}

const QByteArray HTML = "<!DOCTYPE html><html><head><title>T</title><style>p{}</style></head><body>"
                        "<h1>Titre &eacute;</h1><p class='a' id=\"b\">Un&nbsp;texte<br/>suite &#233;</p>"
                        "<script>if (a < b) x = '</p>';</script><!-- note --><ul><li>un</li><li>deux</li></ul>"
                        "<![CDATA[ x ]]><table><tr><td>1</td></tr></table></body></html>";

const QByteArray MARKDOWN = "# Certificat\n\nJe soussign\xc3\xa9, **{directeur.nom}**, certifie que :\n\n"
                            "- {eleve.nom}\n- est inscrit\n\n> note\n\n| a | b |\n|---|---|\n| 1 | 2 |\n";

// The table of a list file read through the one entry of the import, as the import page reads it.
std::function<void(const QByteArray&)> table(const char* nom) {
    return [nom](const QByteArray& o) { tableur::lire(u(nom), o, &tableur::ELEVES()); };
}
std::function<void(const QByteArray&)> modele(const char* nom) {
    return [nom](const QByteArray& o) { import_modele::lire_octets(u(nom), o); };
}

const std::vector<const char*> MARQUES_LISTE = {"\"",       "\"\"",     ",",    ";",    "\t",   "\r", "\n",
                                                "[",        "{",        "]",    "}",    ":",    "\\", "\xef\xbb\xbf",
                                                "\xff\xfe", "\xfe\xff", "\x81", "sep=", "1e999"};
const std::vector<const char*> MARQUES_YAML = {
    ",",   ",\n",  "\n,",         "&a ",  "*a", "!!",           "!x ",  "---\n", "...\n", "[",
    "{",   "]",    "}",           "- ",   ": ", "\n  ",         "\t",   "'",     "\"",    "? ",
    "|\n", ">-\n", "%YAML 1.1\n", "<<: ", "#",  "\xef\xbb\xbf", "\x81", "\n- ,"};
const std::vector<const char*> MARQUES_XML = {"<",   ">",  "&",    "&#",  "&amp",      "</",       "<!--",
                                              "-->", "\"", "'",    "/>",  "<![CDATA[", "]]>",      "<!DOCTYPE x>",
                                              "<?",  "?>", "\xc3", "<p>", "</head>",   "<script>", "<!"};

}  // namespace

TEST(LecteursBornes, UneVirguleSeuleEstUnYamlMalForme) {
    Guet guet;
    // Each of these once made the YAML reader spin without taking a byte, or comes near it.
    const std::vector<QByteArray> cas = {",",         ",\n",       " ,",         ",,",       "\n,",
                                         "a: 1\n,\n", "- a\n,",    "[a],",       "---\n,\n", ", ,\n- b",
                                         "{a: 1},",   "a: b\n, c", "- [x]\n,\n", "? a\n,",   "a:\n  - b\n,"};
    for (const QByteArray& texte : cas) {
        QString refus;
        guet.sous_delai("yaml « " + texte.toStdString() + " »", texte, std::chrono::milliseconds(3000), [&] {
            try {
                tableur::_lire_yaml(texte);
            } catch (const FichierIllisible& e) {
                refus = e.message();
            }
        });
        // What cannot be read as a list is said in one sentence; a comma alone is always damage.
        if (texte.trimmed().startsWith(',')) {
            EXPECT_EQ(refus, u("Le fichier YAML est mal formé.")) << texte.toStdString();
        }
    }
    // Through the import's entry as well: the same sentence, in time.
    guet.sous_delai("yaml par lire", ",", std::chrono::milliseconds(3000), [&] {
        try {
            tableur::lire(u("liste.yaml"), ",", &tableur::ELEVES());
            ADD_FAILURE() << "lu";
        } catch (const FichierIllisible& e) {
            EXPECT_EQ(e.message(), u("Le fichier YAML est mal formé."));
        }
    });
    // A sound list stays readable.
    EXPECT_EQ(tableur::_lire_yaml("- Nom: a\n- Nom: b\n").size(), 3);
}

TEST(LecteursBornes, ChaqueLecteurFinitSurChaqueFichierAbime) {
    Guet guet;
    const std::vector<Lecteur> lecteurs = {
        {"csv", csv(), table("liste.csv"), std::chrono::milliseconds(5000), MARQUES_LISTE, 600, {}, false},
        {"tsv",
         csv().replace(';', '\t'),
         table("liste.tsv"),
         std::chrono::milliseconds(5000),
         MARQUES_LISTE,
         300,
         {},
         false},
        {"json", json_liste(), table("liste.json"), std::chrono::milliseconds(5000), MARQUES_LISTE, 600},
        {"yaml", yaml_liste(), table("liste.yaml"), std::chrono::milliseconds(5000), MARQUES_YAML, 1200},
        {"xlsx", tableur::ecrire_xlsx({feuille()}), table("classeur.xlsx"), std::chrono::milliseconds(8000),
         MARQUES_XML, 400, "xl/worksheets/sheet1.xml"},
        {"ods", tableur::ecrire_ods(u("Élèves"), rangees()), table("classeur.ods"), std::chrono::milliseconds(8000),
         MARQUES_XML, 400, "content.xml"},
        {"docx", docx(), modele("lettre.docx"), std::chrono::milliseconds(5000), MARQUES_XML, 300, "word/document.xml"},
        {"odt", odt(), modele("lettre.odt"), std::chrono::milliseconds(5000), MARQUES_XML, 300, "content.xml"},
        {"html", HTML, modele("page.html"), std::chrono::milliseconds(5000), MARQUES_XML, 600},
        {"markdown", MARKDOWN, modele("texte.md"), std::chrono::milliseconds(5000), MARQUES_LISTE, 150, {}, false},
        {"texte", MARKDOWN, modele("texte.txt"), std::chrono::milliseconds(5000), MARQUES_LISTE, 200, {}, false},
    };
    unsigned graine = 20261229;
    for (const Lecteur& l : lecteurs) {
        // The sound file is read, so that the damage is what a refusal answers.
        guet.sous_delai(l.nom + " sain", l.sain, l.delai, [&] { ASSERT_NO_THROW(l.lire(l.sain)) << l.nom; });
        const Bilan b = endommager(guet, l, graine++);
        // Both outcomes are met: the damage reaches the reader and does not only break the file.
        EXPECT_GT(b.lus, 0) << l.nom;
        if (l.refuse) {
            EXPECT_GT(b.refuses, 0) << l.nom;
        }
        EXPECT_EQ(b.lus + b.refuses, l.essais) << l.nom;
    }
}

TEST(LecteursBornes, LeClasseurXlsFinitDansSonDelai) {
    Guet guet;
    // Each reading starts the child: fewer tries, the child's own deadline shortened so that the
    // reader's bound is what is measured.
    tableur::LecteurXls lecteur;
    lecteur.programme = tableur::_programme_xls();
    lecteur.delai_ms = 4000;
    const Lecteur l{"xls",
                    tableur::ecrire_xls(u("Élèves"), rangees()),
                    [&](const QByteArray& o) { tableur::_lire_xls_par(o, lecteur); },
                    std::chrono::milliseconds(10000),
                    MARQUES_LISTE,
                    40};
    // The sound workbook is read whatever the machine's load: its child is given the reader's
    // usual time.
    tableur::LecteurXls sans_hate = lecteur;
    sans_hate.delai_ms = tableur::LecteurXls{}.delai_ms;
    guet.sous_delai("xls sain", l.sain, l.delai,
                    [&] { EXPECT_EQ(tableur::_lire_xls_par(l.sain, sans_hate).first.size(), 31); });
    const Bilan b = endommager(guet, l, 20261230);
    EXPECT_GT(b.lus + b.refuses, 0);
    EXPECT_EQ(b.lus + b.refuses, l.essais);
}
