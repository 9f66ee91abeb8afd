// CTest label: ecriture
// The school years that can be viewed, the default one, and what the viewed year changes in
// reads, requests, charts and writes.
#include "api/annees.h"
#include "api/client.h"
#include "soutien/soutien.h"
#include "stockage/miroir.h"

#include <gtest/gtest.h>

#include <QSet>

using annees::AnneeRegardee;
using api::client::ClientApi;

namespace {

// 2026-01-01 in Paris.
const soutien::HorlogeFactice HORLOGE;

// A year's row in short form for the tables below. The tables fill it by position, so the order of
// the fields matters; an empty text means that the row does not have that field.
struct Ligne {
    const char* id;
    const char* libelle;
    const char* ecole = "";
    bool active = false;
    bool cloturee = false;
    const char* debut = "";
    const char* fin = "";
    const char* etat = "";
};

// Turns a Ligne into the JSON row that the annees functions read. The identifier, the label and
// the two flags are written every time; the school, the dates and the state only when given, so
// that the tests cover absent keys and not empty texts.
Json an(const Ligne& l) {
    Json j = {{"id", l.id}, {"libelle", l.libelle}, {"est_active", l.active}, {"cloturee", l.cloturee}};
    if (*l.ecole) j["ecole"] = l.ecole;
    if (*l.debut) j["date_debut"] = l.debut;
    if (*l.fin) j["date_fin"] = l.fin;
    if (*l.etat) j["etat"] = l.etat;
    return j;
}

// Keeps the order of the list, on which some results depend, such as which of two rows wins for
// one school.
std::vector<Json> lignes(std::initializer_list<Ligne> l) {
    std::vector<Json> r;
    for (const Ligne& x : l) r.push_back(an(x));
    return r;
}

// Keeps the order of the choices, so one comparison checks both which labels are there and how
// they are sorted.
QStringList libelles(const std::vector<AnneeRegardee>& choix) {
    QStringList r;
    for (const auto& a : choix) r << a.libelle;
    return r;
}

// The tests use this client to carry the viewed year and school, and call no request on it
// themselves.
ClientApi client_sans_reseau() { return ClientApi(QStringLiteral("http://127.0.0.1:9/api/v1")); }

}  // namespace

TEST(Annees, RienARegarderQuandAucuneLigneNeSert) {
    // Each row fails in its own way: not an object, no identifier, an empty label, or an
    // identifier that is not usable. They must be passed over without an error.
    std::vector<Json> rien = {Json(3),
                              Json("x"),
                              Json::array(),
                              Json{{"libelle", "2024-2025"}},
                              Json{{"id", "a"}, {"libelle", ""}},
                              Json{{"id", false}, {"libelle", "2024-2025"}}};
    EXPECT_TRUE(annees::regardables(rien, {}, HORLOGE).empty());
    EXPECT_TRUE(annees::regardables({}, {}, HORLOGE).empty());
    // The default is picked among the choices: with none, the rows alone do not give one.
    EXPECT_FALSE(annees::par_defaut({}, rien));
}

TEST(Annees, EtatDUnLibelleSurPlusieursEcoles) {
    struct Cas {
        const char* nom;
        std::vector<Json> lignes;
        // The table gives these four flags by position, in this order.
        bool active, cloturee, a_venir, archive;
        const char* etiquette;
        const char* court;
    };
    // One open school is enough to make the label active, but it is closed only when closed in
    // every school. The label is an archive when it is neither active nor to come, closed or not:
    // the second case is an archive that can still be written to, so its long label does not say
    // read-only.
    const std::vector<Cas> cas = {
        {"ouverte en A, close en B", lignes({{"1", "2024-2025", "A", true}, {"2", "2024-2025", "B", false, true}}),
         true, false, false, false, "Année 2024-2025", "2024-2025"},
        {"close en A, ni l'un ni l'autre en B", lignes({{"1", "2023-2024", "A", false, true}, {"2", "2023-2024", "B"}}),
         false, false, false, true, "Année 2023-2024 — archive", "2023-2024 (archive)"},
        {"close partout", lignes({{"1", "2022-2023", "A", false, true}, {"2", "2022-2023", "B", false, true}}), false,
         true, false, true, "Année 2022-2023 — archive, clôturée : lecture seule", "2022-2023 (archive)"},
        {"à venir sauf une ouverte",
         lignes({{"1", "2025-2026", "A", false, false, "", "", "a_venir"}, {"2", "2025-2026", "B", true}}), true, false,
         false, false, "Année 2025-2026", "2025-2026"},
        {"à venir partout",
         lignes({{"1", "2026-2027", "A", false, false, "", "", "a_venir"},
                 {"2", "2026-2027", "B", false, false, "2026-09-01"}}),
         false, false, true, false, "Année 2026-2027 — à venir", "2026-2027 (à venir)"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const auto choix = annees::regardables(c.lignes, {}, HORLOGE);
        // Two rows of two schools under one label give a single choice.
        ASSERT_EQ(choix.size(), 1u);
        const AnneeRegardee& a = choix.front();
        EXPECT_EQ(a.active, c.active);
        EXPECT_EQ(a.cloturee, c.cloturee);
        EXPECT_EQ(a.a_venir, c.a_venir);
        EXPECT_EQ(a.archive(), c.archive);
        EXPECT_EQ(a.etiquette(), QString::fromUtf8(c.etiquette));
        EXPECT_EQ(a.libelle_court(), QString::fromUtf8(c.court));
        // The merged choice keeps the identifiers of both rows, which is what later lets it filter
        // the data of every school.
        EXPECT_EQ(a.ids, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    }
}

TEST(Annees, UneAnneeAVenirSelonSesDatesEtSonEtat) {
    // Today is 2026-01-01 for the fake clock.
    struct Cas {
        const char* nom;
        // One row for each case, so the result comes from that row alone and not from a merge.
        Ligne ligne;
        bool a_venir;
    };
    // The start must be strictly after today: 2026-01-02 is to come, 2026-01-01 is not. The date
    // decides only when no state is given, as "en_cours" wins over a start in September; an open
    // year is not to come even with a future start.
    const std::vector<Cas> cas = {
        {"commence demain", {"1", "X", "", false, false, "2026-01-02"}, true},
        {"commence aujourd'hui", {"1", "X", "", false, false, "2026-01-01"}, false},
        {"un autre état, même futur", {"1", "X", "", false, false, "2026-09-01", "", "en_cours"}, false},
        {"ouverte, même future", {"1", "X", "", true, false, "2026-09-01"}, false},
        {"état a_venir sans date", {"1", "X", "", false, false, "", "", "a_venir"}, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const auto choix = annees::regardables({an(c.ligne)}, {}, HORLOGE);
        ASSERT_EQ(choix.size(), 1u);
        EXPECT_EQ(choix[0].a_venir, c.a_venir);
    }
}

TEST(Annees, EcoleRegardeeOrdreEtRecherche) {
    // Three schools share two labels, with different starts and closings, so that merging, sorting
    // and narrowing to one school give different results.
    const std::vector<Json> l = lignes({
        {"a1", "2024-2025", "A", true, false, "2024-09-02"},
        {"b1", "2024-2025", "B", true, false, "2024-09-09"},
        {"a0", "2023-2024", "A", false, true, "2023-09-04"},
        {"c0", "2023-2024", "C", false, false, "2023-09-04"},
        {"x", "Référence", "", false, false, ""},  // names no school: every school's
        {"z1", "2024-2025bis", "Z", false, false, "2024-09-09"},
    });
    const auto tout = annees::regardables(l, {}, HORLOGE);
    // Latest start first; equal starts: the greater label first; no start last.
    EXPECT_EQ(libelles(tout), (QStringList{"2024-2025bis", "2024-2025", "2023-2024", "Référence"}));
    // The merged start is the later of the two, 2024-09-09 from B over 2024-09-02 from A. It
    // therefore equals the start of "2024-2025bis", and the label has to settle the order.
    EXPECT_EQ(tout[1].debut, QStringLiteral("2024-09-09"));
    EXPECT_EQ(tout[1].par_ecole, (std::vector<std::pair<QString, QString>>{{"A", "a1"}, {"B", "b1"}}));
    EXPECT_FALSE(tout[2].cloturee);  // closed in A only

    const auto de_a = annees::regardables(l, QStringLiteral("A"), HORLOGE);
    // Seen from A, the label that only Z has disappears, while the row without a school stays.
    EXPECT_EQ(libelles(de_a), (QStringList{"2024-2025", "2023-2024", "Référence"}));
    EXPECT_EQ(de_a[0].ids, QStringList{"a1"});
    EXPECT_TRUE(de_a[1].cloturee);  // in A alone, it is closed

    // The search runs on the merged choices, so it returns the identifiers of A and C together.
    EXPECT_EQ(annees::trouver(tout, QStringLiteral("2023-2024"))->ids, (QStringList{"a0", "c0"}));
    EXPECT_FALSE(annees::trouver(tout, {}));
    // The label must match exactly: a space at the end or another case finds nothing.
    EXPECT_FALSE(annees::trouver(tout, QStringLiteral("2023-2024 ")));
    EXPECT_FALSE(annees::trouver(tout, QStringLiteral("référence")));
    EXPECT_EQ(tout[2].id_de(QStringLiteral("C")), QStringLiteral("c0"));
    // B has no row for 2023-2024: the answer is empty, not the identifier of another school.
    EXPECT_EQ(tout[2].id_de(QStringLiteral("B")), QString());
    // An empty school finds the row that names none.
    EXPECT_EQ(tout[3].id_de(QString()), QStringLiteral("x"));

    // The first row of a school wins when a label appears twice there.
    const auto doublon = annees::regardables(lignes({{"p", "2024-2025", "A"}, {"q", "2024-2025", "A"}}), {}, HORLOGE);
    EXPECT_EQ(doublon[0].id_de(QStringLiteral("A")), QStringLiteral("p"));

    // Records are values: usable as keys.
    QSet<AnneeRegardee> ensemble(tout.begin(), tout.end());
    ensemble.insert(annees::regardables(l, {}, HORLOGE)[0]);
    // The four labels are already in the set; the choice inserted above was computed separately
    // but is equal to the first, so the size does not move.
    EXPECT_EQ(ensemble.size(), 4);
}

TEST(Annees, AnneeParDefaut) {
    struct Cas {
        const char* nom;
        std::vector<Json> lignes;
        const char* attendu;
    };
    // The label open in the most schools wins: three against one, whether the single school is
    // late or ahead. On a tie the more recent one wins. With none open, it is the most recent that
    // is not to come, closed or not. With only years to come, it is the first of the list, and
    // since the latest start comes first that is 2027-2028, not the nearest.
    const std::vector<Cas> cas = {
        {"trois écoles sur 2024-2025, une encore sur 2023-2024",
         lignes({{"1", "2024-2025", "A", true, false, "2024-09-01"},
                 {"2", "2024-2025", "B", true, false, "2024-09-01"},
                 {"3", "2024-2025", "C", true, false, "2024-09-01"},
                 {"4", "2023-2024", "D", true, false, "2023-09-01"}}),
         "2024-2025"},
        {"une école déjà sur 2025-2026, trois sur 2024-2025",
         lignes({{"1", "2025-2026", "A", true, false, "2025-09-01"},
                 {"2", "2024-2025", "B", true, false, "2024-09-01"},
                 {"3", "2024-2025", "C", true, false, "2024-09-01"},
                 {"4", "2024-2025", "D", true, false, "2024-09-01"}}),
         "2024-2025"},
        {"une école sur chaque libellé : le plus récent",
         lignes(
             {{"1", "2024-2025", "A", true, false, "2024-09-01"}, {"2", "2025-2026", "B", true, false, "2025-09-01"}}),
         "2025-2026"},
        {"aucune ouverte : la plus récente commencée",
         lignes({{"1", "2026-2027", "A", false, false, "", "", "a_venir"},
                 {"2", "2025-2026", "A", false, true, "2025-09-01"},
                 {"3", "2024-2025", "A", false, true, "2024-09-01"}}),
         "2025-2026"},
        {"seulement à venir : la première",
         lignes({{"1", "2027-2028", "A", false, false, "2027-09-01", "", "a_venir"},
                 {"2", "2026-2027", "A", false, false, "2026-09-01", "", "a_venir"}}),
         "2027-2028"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const auto choix = annees::regardables(c.lignes, {}, HORLOGE);
        const auto defaut = annees::par_defaut(choix, c.lignes);
        // Stops the case before defaut is dereferenced.
        ASSERT_TRUE(defaut);
        EXPECT_EQ(defaut->libelle, QString::fromUtf8(c.attendu));
    }
}

TEST(AnneeRegardee, SansAnneeRienNeFiltre) {
    ClientApi client = client_sans_reseau();
    // The number in the middle is not a row: even without a filter it is left out, hence the 2
    // below for three entries.
    const std::vector<Json> l = {an({"1", "2024-2025", "A", true}), Json(7), an({"2", "2023-2024", "A"})};
    EXPECT_FALSE(annees::regardee(client));
    // No identifiers at all, which differs from an empty list: callers must test the optional or
    // supply a value before using it.
    EXPECT_FALSE(annees::ids(client));
    EXPECT_EQ(annees::empreinte(client), QString());
    // An empty object adds nothing to a request.
    EXPECT_EQ(annees::parametre(client), Json::object());
    EXPECT_EQ(annees::lignes_regardees(client, l).size(), 2u);
    EXPECT_FALSE(annees::jour_de_reference(client, l, HORLOGE));
    EXPECT_EQ(annees::lecture_seule(client), QString());
    // A copy for another thread starts without the viewed year.
    client.annee = annees::regardables(l, {}, HORLOGE)[0];
    // The year was set on the client just before, so its absence here comes from the copy.
    EXPECT_FALSE(client.copie().annee);
}

TEST(AnneeRegardee, AnneeOuverteArchiveEtAVenir) {
    const std::vector<Json> l = lignes({
        {"a25", "2024-2025", "A", true, false, "2024-09-02", "2025-07-31"},
        {"b25", "2024-2025", "B", true, false, "2024-09-02", "2025-07-31"},
        {"a24", "2023-2024", "A", false, true, "2023-09-04", "2023-07-31"},
        {"b24", "2023-2024", "B", false, false, "2023-09-04", "2023-07-15T18:00:00"},
        {"c24", "2023-2024", "C", false, true, "2023-09-04", ""},
        {"a27", "2026-2027", "A", false, false, "2026-09-01", "2027-07-31", "a_venir"},
        {"t1", "Temps", "T", false, false, "", "2023-08-01T10:00:00"},
    });
    // Computed over all the schools: each choice taken from this list spans every school, whatever
    // client.ecole says later.
    const auto choix = annees::regardables(l, {}, HORLOGE);
    ClientApi client = client_sans_reseau();

    // The open year: the mirror still filters, but the server is not told.
    client.annee = annees::trouver(choix, QStringLiteral("2024-2025"));
    client.ecole = QStringLiteral("A");
    // The school viewed does not narrow the identifiers: B's stays although A is viewed.
    EXPECT_EQ(annees::ids(client), (QStringList{"a25", "b25"}));
    EXPECT_EQ(annees::empreinte(client), QStringLiteral("2024-2025"));
    EXPECT_EQ(annees::parametre(client), Json::object());
    EXPECT_FALSE(annees::jour_de_reference(client, l, HORLOGE));
    EXPECT_EQ(annees::lecture_seule(client), QString());

    // An archive: named in the school viewed, read from its end, not closed everywhere.
    client.annee = annees::trouver(choix, QStringLiteral("2023-2024"));
    // Each school has its own identifier for the same label, so the one sent is that of the school
    // viewed, a24 here.
    EXPECT_EQ(annees::parametre(client), Json({{"annee", "a24"}}));
    client.ecole.clear();
    EXPECT_EQ(annees::parametre(client), Json::object());  // the whole perimeter: no ONE year
    client.ecole = QStringLiteral("Z");
    EXPECT_EQ(annees::parametre(client), Json::object());  // the label has no row there
    // The latest readable end among the rows of the label: 2023-07-31 from A over 2023-07-15 from
    // B, while C has none. The school viewed is still Z, so it plays no part.
    EXPECT_EQ(annees::jour_de_reference(client, l, HORLOGE), QDate(2023, 7, 31));
    // The rows a24, b24 and c24 out of seven, again whatever the school viewed.
    EXPECT_EQ(annees::lignes_regardees(client, l).size(), 3u);
    EXPECT_EQ(annees::lecture_seule(client), QString());  // closed in A and C, open in B

    // The same label seen from school A alone is closed there: read-only, with its sentence.
    client.ecole = QStringLiteral("A");
    // The choice is built again for A, because its closed flag was computed over the schools it
    // was made from; the one in choix includes the open row of B and would not be read-only.
    client.annee = annees::trouver(annees::regardables(l, QStringLiteral("A"), HORLOGE), QStringLiteral("2023-2024"));
    EXPECT_EQ(annees::lecture_seule(client), QStringLiteral("Année 2023-2024 clôturée : lecture seule"));
    EXPECT_TRUE(annees::FIGEES_A_LA_CLOTURE.contains(QStringLiteral("encaissements")));

    // A year to come: named, and its charts count from today.
    client.annee = annees::trouver(choix, QStringLiteral("2026-2027"));
    // Only the open year goes without a parameter: a year to come is named like an archive.
    EXPECT_EQ(annees::parametre(client), Json({{"annee", "a27"}}));
    // The day of the clock, not the end of the year, which would be 2027-07-31.
    EXPECT_EQ(annees::jour_de_reference(client, l, HORLOGE), QDate(2026, 1, 1));

    // An end date followed by a time reads as its day.
    client.annee = annees::trouver(choix, QStringLiteral("Temps"));
    EXPECT_EQ(annees::jour_de_reference(client, l, HORLOGE), QDate(2023, 8, 1));

    // No readable end date: none. Identifiers that match no row: every row.
    AnneeRegardee sans_fin{QStringLiteral("X"), {QStringLiteral("c24")}};
    // Made by hand with a label and identifiers only: its single row, c24, has no end date to
    // read.
    client.annee = sans_fin;
    EXPECT_FALSE(annees::jour_de_reference(client, l, HORLOGE));
    client.annee = AnneeRegardee{QStringLiteral("Y"), {QStringLiteral("inconnu")}};
    // A filter that matches nothing falls back to the whole list, here seven rows, rather than an
    // empty one.
    EXPECT_EQ(annees::lignes_regardees(client, l).size(), l.size());
    // A viewed year without identifiers does not filter.
    client.annee = AnneeRegardee{QStringLiteral("Vide")};
    // An empty list of identifiers is reported as no filter, so it is not mistaken for a year that
    // keeps no row.
    EXPECT_FALSE(annees::ids(client));
}

TEST(AnneeRegardee, LeMiroirLitLAnneeRegardee) {
    // Declared before the mirror, so destroyed after it: the folder outlives the object that works
    // in it.
    soutien::DossierTemporaire dossier;
    miroir::Miroir m(dossier.chemin(), QStringLiteral("compte"));
    // One note for each open row, one for the archive and one without a year, to tell the three
    // outcomes apart.
    m.poser(QStringLiteral("notes"), std::vector<Json>{
                                         {{"id", "n1"}, {"annee_scolaire", "a25"}},
                                         {{"id", "n2"}, {"annee_scolaire", "a24"}},
                                         {{"id", "n3"}, {"annee_scolaire", "b25"}},
                                         {{"id", "n4"}},  // belongs to no year
                                     });
    const std::vector<Json> l = lignes(
        {{"a25", "2024-2025", "A", true}, {"b25", "2024-2025", "B", true}, {"a24", "2023-2024", "A", false, true}});
    ClientApi client = client_sans_reseau();
    // Sorted, so that the comparisons do not depend on the order in which the mirror returns its
    // rows.
    auto identifiants = [&](const std::vector<Json>& rangs) {
        QStringList r;
        for (const Json& x : rangs) r << json::chaine(x["id"]);
        r.sort();
        return r;
    };
    // With no viewed year the list passed is empty, and the mirror then returns every note, n2 of
    // the archive included.
    EXPECT_EQ(identifiants(m.lister(QStringLiteral("notes"), {}, Json(), {}, std::nullopt,
                                    annees::ids(client).value_or(QStringList()))),
              (QStringList{"n1", "n2", "n3", "n4"}));
    // The default is 2024-2025, open in both schools, so the filter holds a25 and b25.
    client.annee = annees::par_defaut(annees::regardables(l, {}, HORLOGE), l);
    ASSERT_TRUE(client.annee);
    // Only n2 goes, as it belongs to a24. The note n4 stays: a row without a year is shown in
    // whichever year is viewed.
    EXPECT_EQ(identifiants(m.lister(QStringLiteral("notes"), {}, Json(), {}, std::nullopt, *annees::ids(client))),
              (QStringList{"n1", "n3", "n4"}));
}

TEST(AnneeRegardee, ChoixRetenusParCompte) {
    // One entry for each account key, in the shapes a stored choice may take: complete, with a
    // null school, and not an object at all.
    const Json regards = {{"h|demo", {{"ecole", "A"}, {"annee", "2023-2024"}}},
                          {"h|autre", {{"ecole", nullptr}}},
                          {"h|bizarre", Json::array({1})}};
    using Paire = std::pair<QString, QString>;
    // The pair is the school, then the year.
    EXPECT_EQ(annees::retenu(regards, QStringLiteral("h|demo")), Paire("A", "2023-2024"));
    // A null school reads as an empty text, like an absent one; an entry of the wrong type, an
    // unknown account and a document that is not an object also give the empty pair, without an
    // error.
    EXPECT_EQ(annees::retenu(regards, QStringLiteral("h|autre")), Paire());
    EXPECT_EQ(annees::retenu(regards, QStringLiteral("h|bizarre")), Paire());
    EXPECT_EQ(annees::retenu(regards, QStringLiteral("h|absent")), Paire());
    EXPECT_EQ(annees::retenu(Json::array(), QStringLiteral("h|demo")), Paire());
    // Each half is read on its own: a missing school does not lose the year.
    EXPECT_EQ(annees::retenu(Json{{"h|demo", {{"annee", "2024-2025"}}}}, QStringLiteral("h|demo")),
              Paire("", "2024-2025"));
}
