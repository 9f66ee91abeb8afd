// CTest label: instance
// The parts of the instance, in this process: time-stamps, command line, field rules, the
// seeded school, and a base reopened or refused.
#include "donnees/regles.h"
#include "instance.h"
#include "serveur/options.h"
#include "serveur/temps.h"
#include "socle/erreurs.h"
#include "soutien/soutien.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <set>

using namespace instance;

// Checks the building blocks of the instance without a server or a socket. The first three tests
// feed tables of good and bad input to stateless parsers and rules, plus a fake clock to the stamp
// source. The last two build an Instance over a file in a temporary folder, call preparer to open
// and fill the base, then look inside through sous_verrou, which hands the callback the Services.
// Both get their settings from options_de, so two instances made in one test with the same folder
// open the same file.
TEST(Bibliotheque, HorodatagesEtHorloge) {
    const std::int64_t us = 1767225600000000LL + 123456;  // 2026-01-01T00:00:00.123456Z
    EXPECT_EQ(temps::texte(us), "2026-01-01T00:00:00.123456Z");
    EXPECT_EQ(temps::lire("2026-01-01T00:00:00.123456Z"), us);
    // The offset is subtracted to reach UTC: 01:00 at +01:00 is midnight, and 23:00 the day before
    // at -01:00 is that same midnight, so both give `us`.
    EXPECT_EQ(temps::lire("2026-01-01T01:00:00.123456+01:00"), us);
    EXPECT_EQ(temps::lire("2025-12-31T23:00:00.123456-01:00"), us);
    EXPECT_EQ(temps::lire("2026-01-01T00:00:00Z"), us - 123456);
    // A short fraction is read as a decimal, not as a count of microseconds: .5 is 500000, not 5.
    EXPECT_EQ(temps::lire("2024-02-29T12:00:00.5Z"), *temps::lire("2024-02-29T12:00:00Z") + 500000);
    // Each entry breaks one rule, among them: no zone, month 13, 29 February in a common year,
    // hour 24, seven fraction digits, text after the Z, an offset hour of one digit.
    for (const char* faux :
         {"", "hier", "2026-01-01", "2026-01-01T00:00:00", "2026-13-01T00:00:00Z", "2025-02-29T00:00:00Z",
          "2026-01-01T24:00:00Z", "2026-01-01T00:00:00.1234567Z", "2026-01-01T00:00:00Zx", "2026-01-01T00:00:00+1:00"})
        EXPECT_FALSE(temps::lire(faux)) << faux;
    // Before 1970 too.
    EXPECT_EQ(temps::texte(*temps::lire("1969-12-31T23:59:59.999999Z")), "1969-12-31T23:59:59.999999Z");

    // Stamps strictly increase even when the clock stands still, and follow it when it jumps.
    soutien::HorlogeFactice horloge;
    Temps t(horloge);
    // Declarators are initialised from left to right, so `a` is stamped first. The fake clock has
    // not moved in between, so the second stamp has to be pushed past the first.
    const std::int64_t a = t.estampille(), b = t.estampille();
    EXPECT_LT(a, b);
    t.avancer_ms(60000);
    // The advance belongs to Temps and leaves the clock beneath it alone: 60000 ms appear as
    // 60000000 µs on top of the clock's own reading.
    EXPECT_EQ(t.maintenant_us(), horloge.epoque_ms() * 1000 + 60000000);
    EXPECT_GE(t.estampille(), t.maintenant_us());
    // au_moins sets a floor for later stamps, here 5 s ahead, without moving maintenant_us. The
    // next stamp must land above that floor although the time itself is still behind it.
    t.au_moins(t.maintenant_us() + 5000000);
    EXPECT_GT(t.estampille(), t.maintenant_us() + 5000000);
}

TEST(Bibliotheque, LigneDeCommande) {
    const Options o = options::lire({"--port", "0", "--base", "/tmp/x.sqlite3", "--eleves", "500", "--panne-5xx",
                                     "0.25", "--coupure", "1", "--latence", "20", "--graine", "7", "--pilotage"});
    EXPECT_EQ(o.port, 0);
    EXPECT_EQ(o.eleves, 500);
    EXPECT_DOUBLE_EQ(o.pannes.panne_5xx, 0.25);
    EXPECT_DOUBLE_EQ(o.pannes.coupure, 1.0);
    EXPECT_EQ(o.pannes.latence_ms, 20);
    EXPECT_EQ(o.graine, 7u);
    EXPECT_TRUE(o.pilotage);
    // No option above sets the identifier, so this pins its default.
    EXPECT_EQ(o.identifiant, "demo");
    // Help is accepted without --base, which is otherwise required.
    EXPECT_TRUE(options::lire({"--aide"}).aide);
    EXPECT_NE(options::aide().find("--mot-de-passe"), std::string::npos);

    const std::vector<std::vector<std::string>> fautes = {
        {},                                     // no base
        {"--base"},                             // no value
        {"--base", "b", "--port", "70000"},     // out of range
        {"--base", "b", "--port", "80a"},       // not a number
        {"--base", "b", "--panne-5xx", "1,5"},  // decimal comma
        {"--base", "b", "--coupure", "2"},      // above 1
        {"--base", "b", "--eleves", "-1"},      // negative
        {"--base", "b", "--mot-de-passe", ""},  // empty password
        {"--base", "b", "--inconnue"},          // unknown option
    };
    // Refusal means an Erreur with a message to show. A line that is accepted is recorded as a
    // failure and the loop goes on, so one run reports all the wrong ones.
    for (const auto& f : fautes) {
        std::string ligne;
        for (const auto& a : f) ligne += a + " ";
        try {
            options::lire(f);
            ADD_FAILURE() << "acceptée : " << ligne;
        } catch (const Erreur& e) {
            EXPECT_FALSE(e.message().isEmpty()) << ligne;
        }
    }
}

TEST(Bibliotheque, ReglesDesChamps) {
    const auto champ = [](Genre g) {
        Champ c;
        c.cle = "x";
        c.genre = g;
        return c;
    };
    // One row of the table: a value as received, and what normaliser must turn it into for that
    // kind of field.
    struct Cas {
        Genre genre;
        Json entree;
        Json sortie;  // null with `refus` true: refused
        bool refus;
    };
    // An empty string is not an error for an integer: it becomes null with no complaint. Decimals
    // come out as text with two places, so 150 gives "150.00" and 14.755 rounds up to "14.76".
    // References become text even when sent as numbers.
    const std::vector<Cas> cas = {
        {Genre::entier, 12, 12, false},
        {Genre::entier, "12", 12, false},
        {Genre::entier, 12.0, 12, false},
        {Genre::entier, 12.5, nullptr, true},
        {Genre::entier, true, nullptr, true},
        {Genre::entier, "", nullptr, false},
        {Genre::decimal, 150, "150.00", false},
        {Genre::decimal, "14.755", "14.76", false},
        {Genre::decimal, "1,5", nullptr, true},
        {Genre::date, "2024-02-29", "2024-02-29", false},
        {Genre::date, "2023-02-29", nullptr, true},
        {Genre::date, "29/02/2024", nullptr, true},
        {Genre::heure, "08:00", "08:00", false},
        {Genre::heure, "24:00", nullptr, true},
        {Genre::booleen, 1, true, false},
        {Genre::booleen, "oui", nullptr, true},
        {Genre::texte, 42, "42", false},
        {Genre::texte, Json::array(), nullptr, true},
        {Genre::ref, 17, "17", false},
        {Genre::ref, Json{{"a", 1}}, nullptr, true},
        {Genre::refs, Json::array({"a", 2}), Json::array({"a", "2"}), false},
        {Genre::refs, "a", nullptr, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(json::compact(c.entree));
        // normaliser rewrites its argument in place, so it works on a copy and the table keeps the
        // original.
        Json v = c.entree;
        const auto plainte = regles::normaliser(champ(c.genre), v);
        EXPECT_EQ(plainte.has_value(), c.refus);
        // After a refusal only the complaint counts; what is left in `v` is not checked.
        if (!c.refus) {
            EXPECT_EQ(v, c.sortie);
        }
    }
    Champ choix = champ(Genre::choix);
    choix.choix = {{"M", "Masculin"}, {"F", "Féminin"}};
    Json v = "X";
    // The result is an optional complaint, so true means refused: "X" is not among the codes,
    // while "F" below is.
    EXPECT_TRUE(regles::normaliser(choix, v));
    v = "F";
    EXPECT_FALSE(regles::normaliser(choix, v));
    for (const char* id : {"", "a b", "é", "a/b"}) EXPECT_FALSE(regles::identifiant_valable(id)) << id;
    EXPECT_TRUE(regles::identifiant_valable("0b6c8f7e-0d61-4b0e-9a5e-2f1c3d4e5f60"));
    // 65 characters are too many, while the 36 of the UUID above pass.
    EXPECT_FALSE(regles::identifiant_valable(std::string(65, 'a')));
}

namespace {

// The file name and the seed are fixed; only the number of pupils varies. The folder must outlive
// the instance that uses these options, so callers declare it first.
Options options_de(const soutien::DossierTemporaire& dossier, int eleves) {
    Options o;
    o.port = 0;
    o.base = json::utf8(dossier.fichier(QStringLiteral("base.sqlite3")));
    o.eleves = eleves;
    o.graine = 11;
    return o;
}

}  // namespace

TEST(Bibliotheque, EcoleGenereeCoherente) {
    soutien::DossierTemporaire dossier;
    const int N = 130;
    Instance inst(options_de(dossier, N));
    inst.preparer();
    EXPECT_EQ(soutien::mode(dossier.fichier(QStringLiteral("base.sqlite3"))), 0600);
    inst.sous_verrou([&](Services& s) {
        std::map<std::string, std::vector<Json>> lignes;
        for (const Ressource* r : s.schema.ordre()) lignes[r->nom] = s.lignes.toutes(r->nom);
        EXPECT_EQ(static_cast<int>(lignes["eleves"].size()), N);
        EXPECT_EQ(lignes["ecoles"].size(), 2u);
        // Two per school, and the first school's receiving year in preparation.
        EXPECT_EQ(lignes["annees-scolaires"].size(), 5u);

        // Every reference points to a row that exists, and every row of one school names it.
        std::map<std::string, std::set<std::string>> ids;
        // All ids are gathered before any reference is checked, so a row may point to a resource
        // that comes later in the schema's order.
        for (const auto& [nom, ls] : lignes)
            for (const Json& l : ls) ids[nom].insert(l["id"].get<std::string>());
        for (const Ressource* r : s.schema.ordre())
            for (const Json& l : lignes[r->nom]) {
                EXPECT_TRUE(l["updated_at"].is_string());
                if (r->proprietes.par_ecole) {
                    // A missing school reads as "", which is no school's id, so the check fails
                    // instead of skipping the row.
                    EXPECT_TRUE(ids["ecoles"].count(l.value("ecole", ""))) << r->nom;
                }
                for (const Champ& c : r->champs) {
                    // Only references by id can be looked up in `ids`; fields with no target, with
                    // another target key, or left empty are passed over.
                    if (c.cible.empty() || c.cle_cible != "id" || !l.contains(c.cle) || l[c.cle].is_null()) continue;
                    // A single reference is wrapped in an array so that one loop serves both
                    // kinds.
                    const Json valeurs = c.genre == Genre::refs ? l[c.cle] : Json::array({l[c.cle]});
                    for (const Json& v : valeurs)
                        EXPECT_TRUE(ids[c.cible].count(v.get<std::string>())) << r->nom << "." << c.cle;
                }
            }

        // Head counts add up; each pupil's years are years of his school; one closed year a school.
        long long effectifs = 0;
        std::map<std::string, std::string> ecole_de_l_annee;
        for (const Json& a : lignes["annees-scolaires"]) ecole_de_l_annee[a["id"]] = a["ecole"];
        // A pupil can appear in several years, so adding up every class would count some twice.
        // The years at positions 0 and 2 are left out, which ties this sum to the order in which
        // the years are returned.
        for (const Json& c : lignes["classes"])
            if (c["annee_scolaire"] != lignes["annees-scolaires"][0]["id"] &&
                c["annee_scolaire"] != lignes["annees-scolaires"][2]["id"])
                effectifs += c["effectif"].get<long long>();
        // Every pupil of the seed but the one who left the school this month.
        long long dans_l_ecole = 0;
        // A pupil without is_active counts as present. With N = 130 and one departure, 129 are
        // expected, both here and as the sum of the class head counts.
        for (const Json& e : lignes["eleves"]) dans_l_ecole += e.value("is_active", true) ? 1 : 0;
        EXPECT_EQ(dans_l_ecole, N - 1);
        EXPECT_EQ(effectifs, dans_l_ecole);
        for (const Json& e : lignes["eleves"]) {
            EXPECT_FALSE(e["par_annee"].empty());
            for (const auto& [annee, entree] : e["par_annee"].items()) {
                // A year unknown to the map yields an empty string, which does not match the
                // pupil's school, so a stray year fails here too.
                EXPECT_EQ(ecole_de_l_annee[annee], e["ecole"]);
                EXPECT_TRUE(ids["classes"].count(entree["classe"].get<std::string>()));
            }
        }
        int closes = 0;
        for (const Json& a : lignes["annees-scolaires"]) closes += a["cloturee"] == true;
        EXPECT_EQ(closes, 2);

        // Receipt numbers are unique, of the payment's school, and the books know their last one.
        std::set<std::string> numeros;
        for (const Json& p : lignes["encaissements"]) {
            EXPECT_TRUE(numeros.insert(p["numero_recu"].get<std::string>()).second);
            EXPECT_FALSE(json::chaine(p["eleve_nom"]).isEmpty());
        }
        // Without any payment the loop above would pass without checking a thing.
        EXPECT_FALSE(numeros.empty());
        auto q = s.base.preparer("SELECT sum(dernier) FROM carnets");
        ASSERT_TRUE(q.pas());
        // Each book's last number equals how many receipts it issued, so there are no gaps: books
        // standing at 3 and 4 would mean 7 receipts.
        EXPECT_EQ(q.entier(0), static_cast<std::int64_t>(numeros.size()));
    });
}

TEST(Bibliotheque, BaseRouverteOuRefusee) {
    soutien::DossierTemporaire dossier;
    std::int64_t lignes_avant = 0;
    std::string dernier;
    {
        // The inner block destroys this instance before the next one opens the same file.
        Instance inst(options_de(dossier, 40));
        inst.preparer();
        inst.sous_verrou([&](Services& s) {
            auto q = s.base.preparer("SELECT count(*), max(modifie_us) FROM lignes");
            q.pas();
            lignes_avant = q.entier(0);
            dernier = temps::texte(q.entier(1));
        });
    }
    {
        // Reopened, the base keeps its school (not seeded again), and new stamps come after.
        Options o = options_de(dossier, 400);
        Instance inst(o);
        inst.preparer();
        inst.sous_verrou([&](Services& s) {
            auto q = s.base.preparer("SELECT count(*) FROM lignes");
            q.pas();
            // Seeding again for 400 pupils would change the count taken with 40. It is read before
            // the write below adds a row.
            EXPECT_EQ(q.entier(0), lignes_avant);
            Json matiere = {{"id", "neuve"}, {"nom", "Latin"}, {"code", "LAT"}, {"ecole", nullptr}};
            s.lignes.ecrire("matieres", matiere);
            // ecrire puts the stamp into the row it is given. Stamps are UTC text of fixed width,
            // so comparing them as strings compares them in time.
            EXPECT_GT(matiere["updated_at"].get<std::string>(), dernier);
        });
    }
    // A SQLite file of something else is left alone.
    const QString autre = dossier.fichier(QStringLiteral("autre.sqlite3"));
    sqlite3* b = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(autre).constData(), &b), SQLITE_OK);
    // A valid database with a foreign table, closed before the instance tries it, so the refusal
    // must come from its contents and not from its format or a lock.
    sqlite3_exec(b, "CREATE TABLE clients (nom TEXT); INSERT INTO clients VALUES ('x');", nullptr, nullptr, nullptr);
    sqlite3_close(b);
    Options o = options_de(dossier, 0);
    o.base = json::utf8(autre);
    EXPECT_THROW(Instance(o).preparer(), Erreur);
    // A file that is not SQLite at all.
    dossier.ecrire(QStringLiteral("texte.sqlite3"), QByteArray("ceci n'est pas une base, mais un texte assez long"));
    o.base = json::utf8(dossier.fichier(QStringLiteral("texte.sqlite3")));
    EXPECT_THROW(Instance(o).preparer(), Erreur);
    // Being refused is not enough: the file must also keep its bytes unchanged.
    EXPECT_EQ(dossier.lire(QStringLiteral("texte.sqlite3")),
              QByteArray("ceci n'est pas une base, mais un texte assez long"));
}
