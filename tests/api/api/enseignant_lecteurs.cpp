// CTest label: enseignant
// The teacher read frame's readers and records: the three tolerant field readers, the words of a
// provenance on an injected clock, the account of /moi/, and the records of classes, slots,
// pupils and roll calls with the answer shapes that cannot be read.
#include "api/enseignant.h"
#include "socle/erreurs.h"
#include "soutien/soutien.h"

#include <gtest/gtest.h>

namespace {

using namespace api::enseignant;

Json objet(const char* texte) { return Json::parse(texte); }

TEST(Lecteurs, texte_de_chaque_genre_de_valeur) {
    const Json source = objet(R"({"nul": null, "vide": "", "entier": 12, "negatif": -4, "reel": 12.5,
                                 "vingt": 20.0, "blancs": "  a b ", "faux": false, "liste": [1], "objet": {"a": 1}})");
    const struct {
        const char* cle;
        QString attendu;
    } cas[] = {{"absente", QStringLiteral("D")},  {"nul", QStringLiteral("D")},        {"vide", QString()},
               {"entier", QStringLiteral("12")},  {"negatif", QStringLiteral("-4")},   {"reel", QStringLiteral("12.5")},
               {"vingt", QStringLiteral("20.0")}, {"blancs", QStringLiteral("  a b ")}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cle);
        EXPECT_EQ(_texte(source, c.cle, QStringLiteral("D")), c.attendu);
    }
    // Any other value gives a text of its own, never the default.
    for (const char* cle : {"faux", "liste", "objet"}) {
        SCOPED_TRACE(cle);
        const QString t = _texte(source, cle, QStringLiteral("D"));
        EXPECT_NE(t, QStringLiteral("D"));
        EXPECT_FALSE(t.isEmpty());
    }
}

TEST(Lecteurs, entier_de_chaque_genre_de_valeur) {
    const struct {
        const char* source;
        long long attendu;
    } cas[] = {
        {R"({"v": "12"})", 12},   {R"({"v": " 7 "})", 7},     {R"({"v": "-3"})", -3},
        {R"({"v": "+5"})", 5},    {R"({"v": 12.9})", 12},     {R"({"v": -2.5})", -2},
        {R"({"v": true})", 1},    {R"({"v": false})", 0},     {R"({"v": 42})", 42},
        {R"({"v": "12.0"})", 99}, {R"({"v": ""})", 99},       {R"({"v": "douze"})", 99},
        {R"({"v": "0x1F"})", 99}, {R"({"v": "1e2"})", 99},    {R"({"v": "+-3"})", 99},
        {R"({"v": "-"})", 99},    {R"({"v": null})", 99},     {R"({})", 99},
        {R"({"v": [1]})", 99},    {R"({"v": {"a": 1}})", 99},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(_entier(objet(c.source), "v", 99), c.attendu);
    }
}

TEST(Lecteurs, heure_des_seuls_motifs_heures_minutes_secondes) {
    const struct {
        const char* source;
        std::optional<QTime> attendu;
    } cas[] = {
        {R"({"h": "08:30:00"})", QTime(8, 30)},
        {R"({"h": "08:30"})", QTime(8, 30)},
        {R"({"h": "8:5"})", QTime(8, 5)},
        {R"({"h": "23:59:59"})", QTime(23, 59, 59)},
        {R"({"h": "24:00"})", std::nullopt},
        {R"({"h": "08:60"})", std::nullopt},
        {R"({"h": "08:30:60"})", std::nullopt},
        {R"({"h": "08:30:00.5"})", std::nullopt},
        {R"({"h": "08:30:00Z"})", std::nullopt},
        {R"({"h": " 08:30"})", std::nullopt},
        {R"({"h": "8h00"})", std::nullopt},
        {R"({"h": "083:00"})", std::nullopt},
        {R"({"h": ""})", std::nullopt},
        {R"({"h": null})", std::nullopt},
        {R"({})", std::nullopt},
        {R"({"h": 830})", std::nullopt},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(_heure(objet(c.source), "h"), c.attendu);
    }
}

TEST(Provenance, ses_mots_selon_l_age_de_l_entree) {
    soutien::HorlogeFactice horloge;
    const double maintenant = horloge.epoque_s();
    const Provenance serveur;
    EXPECT_TRUE(serveur.en_ligne());
    EXPECT_TRUE(serveur.libelle(horloge).isEmpty());
    const struct {
        double age_s;
        QString attendu;
    } cas[] = {{600, QStringLiteral("dernière mise à jour aujourd'hui")},
               {30 * 3600, QStringLiteral("dernière mise à jour hier")},
               {3.7 * 86400, QStringLiteral("dernière mise à jour il y a 3 jours")}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.age_s);
        const Provenance p(cache::Entree{.charge = Json::object(), .horodatage = maintenant - c.age_s});
        EXPECT_FALSE(p.en_ligne());
        EXPECT_EQ(p.libelle(horloge), c.attendu);
    }
}

TEST(Compte, moi_les_sections_et_les_droits) {
    // An empty navigation grants every section and has a work screen.
    for (const char* t : {R"({})", R"({"navigation": []})"}) {
        SCOPED_TRACE(t);
        const Compte c = Compte::depuis(objet(t));
        EXPECT_TRUE(c.a_la_section(QStringLiteral("classes")));
        EXPECT_TRUE(c.a_la_section(QStringLiteral("n'importe quoi")));
        EXPECT_TRUE(c.a_un_ecran_de_travail());
    }
    // Universal sections only: no work screen, and only those sections, compared exactly.
    const Compte universel = Compte::depuis(
        objet(R"({"navigation": [{"code": "accueil"}, {"code": "profil"}, {"code": "notifications"}]})"));
    EXPECT_FALSE(universel.a_un_ecran_de_travail());
    EXPECT_TRUE(universel.a_la_section(QStringLiteral("accueil")));
    EXPECT_FALSE(universel.a_la_section(QStringLiteral("classes")));
    const Compte classes = Compte::depuis(objet(R"({"navigation": [{"code": "classes"}, 7, null]})"));
    EXPECT_EQ(classes.navigation.size(), 1);
    EXPECT_TRUE(classes.a_un_ecran_de_travail());
    for (const char* autre : {"CLASSES", "classe", "classes2"})
        EXPECT_FALSE(classes.a_la_section(QString::fromUtf8(autre)));
    // Rights: an empty list is an empty set; absent or not a list, no value.
    const Compte vides = Compte::depuis(objet(R"({"droits_effectifs": []})"));
    ASSERT_TRUE(vides.droits.has_value());
    EXPECT_TRUE(vides.droits->isEmpty());
    for (const char* t : {R"({})", R"({"droits_effectifs": "tout"})", R"({"droits_effectifs": {"a": 1}})"})
        EXPECT_FALSE(Compte::depuis(objet(t)).droits.has_value()) << t;
    const Compte droits = Compte::depuis(objet(R"({"droits_effectifs": ["notes", 3]})"));
    EXPECT_EQ(*droits.droits, (QSet<QString>{QStringLiteral("notes"), QStringLiteral("3")}));
}

TEST(Classe, champs_et_valeurs_par_defaut) {
    const Classe c = Classe::depuis(objet(R"({"id": 42, "nom": "6e A", "ecole": "e1", "niveau_nom": "6e",
                                              "cycle_nom": "", "cycle": "Premier cycle", "salle": "Salle 3",
                                              "note_sur": "10"})"));
    EXPECT_EQ(c, (Classe{QStringLiteral("42"), QStringLiteral("6e A"), QString(), QStringLiteral("6e"),
                         QStringLiteral("Premier cycle"), 0, QStringLiteral("Salle 3"), 10}));
    const struct {
        const char* source;
        long long note_sur;
    } baremes[] = {{R"({})", 20},
                   {R"({"note_sur": null})", 20},
                   {R"({"note_sur": "vingt"})", 20},
                   {R"({"note_sur": 10})", 10},
                   {R"({"note_sur": 0})", 0},
                   {R"({"note_sur": 20.0})", 20}};
    for (const auto& b : baremes) EXPECT_EQ(Classe::depuis(objet(b.source)).note_sur, b.note_sur) << b.source;
    EXPECT_EQ(Classe::depuis(objet(R"({"cycle_nom": "A", "cycle": "B"})")).cycle, QStringLiteral("A"));
}

TEST(Creneau, horaire_et_jour) {
    const struct {
        const char* source;
        QString horaire;
    } cas[] = {{R"({"heure_debut": "08:00:00", "heure_fin": "09:55"})", QStringLiteral("08:00–09:55")},
               {R"({"heure_debut": "08:00:00"})", QStringLiteral("08:00")},
               {R"({"heure_fin": "09:55"})", QString()},
               {R"({"heure_debut": "8h00", "heure_fin": "09:55"})", QString()},
               {R"({"heure_debut": "08:30:45", "heure_fin": "10:15:59"})", QStringLiteral("08:30–10:15")}};
    for (const auto& c : cas) EXPECT_EQ(Creneau::depuis(objet(c.source)).horaire(), c.horaire) << c.source;
    EXPECT_EQ(QStringLiteral("08:00–09:55").at(5), QChar(0x2013));
    for (const char* t : {R"({})", R"({"jour": "mardi"})", R"({"jour": null})"})
        EXPECT_EQ(Creneau::depuis(objet(t)).jour, 0) << t;
    const Creneau c = Creneau::depuis(objet(R"({"id": 5, "jour": 6, "jour_display": "Dimanche", "salle": "S1",
                                                "classe_nom": "CM1", "classe_id": 9, "matiere_nom": "Calcul"})"));
    EXPECT_EQ(c.jour, 6);
    EXPECT_EQ(c.classe_id, QStringLiteral("9"));
    EXPECT_EQ(c.matiere, QStringLiteral("Calcul"));
}

TEST(Eleve, les_initiales_jamais_tirees_du_nom) {
    const Eleve e = Eleve::depuis(objet(R"({"id": 1, "inscription_id": "i", "nom_complet": "Awa Traoré",
                                            "matricule": "M-1", "sexe": "F"})"));
    EXPECT_EQ(e, (Eleve{QStringLiteral("1"), QStringLiteral("i"), QStringLiteral("Awa Traoré"), QString(),
                        QStringLiteral("M-1"), QStringLiteral("F")}));
}

TEST(Appel, lignes_statuts_et_justification) {
    const Appel a = Appel::depuis(objet(R"({"classe": 42, "classe_nom": "6e A", "date": null,
        "lignes": [{"eleve": 1, "statut": "retard", "justifiee": "false"}, null, 3,
                   {"eleve": "2", "statut": "", "justifiee": 0}]})"));
    EXPECT_EQ(a.classe, QStringLiteral("42"));
    EXPECT_TRUE(a.date.isEmpty());
    ASSERT_EQ(a.lignes.size(), 2);
    EXPECT_EQ(a.lignes[0].statut, QStringLiteral("retard"));
    EXPECT_TRUE(a.lignes[0].justifiee);
    EXPECT_EQ(a.lignes[1].statut, QStringLiteral("present"));
    EXPECT_FALSE(a.lignes[1].justifiee);
    const struct {
        const char* source;
        QString statut;
        bool justifiee;
    } lignes[] = {{R"({})", QStringLiteral("present"), false},
                  {R"({"statut": null, "justifiee": null})", QStringLiteral("present"), false},
                  {R"({"statut": "PRESENT", "justifiee": true})", QStringLiteral("PRESENT"), true},
                  {R"({"statut": "excuse", "justifiee": 1})", QStringLiteral("excuse"), true},
                  {R"({"justifiee": "oui"})", QStringLiteral("present"), true},
                  {R"({"justifiee": ""})", QStringLiteral("present"), false}};
    for (const auto& l : lignes) {
        SCOPED_TRACE(l.source);
        const LigneAppel ligne = LigneAppel::depuis(objet(l.source));
        EXPECT_EQ(ligne.statut, l.statut);
        EXPECT_EQ(ligne.justifiee, l.justifiee);
    }
    for (const char* t : {R"({"lignes": {"a": 1}})", R"({"lignes": "x"})", R"({"lignes": null})", R"({})"})
        EXPECT_TRUE(Appel::depuis(objet(t)).lignes.isEmpty()) << t;
    for (const char* t : {R"({"lignes": true})", R"({"lignes": 2})"})
        EXPECT_THROW(Appel::depuis(objet(t)), ValeurRefusee);
    EXPECT_EQ(STATUTS_APPEL().size(), 3);
    EXPECT_EQ(STATUTS_APPEL().first(), std::make_pair(QStringLiteral("present"), QStringLiteral("Présent")));
}

TEST(Appel, une_ligne_ecrite_en_ses_cinq_champs_se_relit_egale) {
    const LigneAppel lignes[] = {
        {QStringLiteral("e-1"), QStringLiteral("Awa Traoré"), QStringLiteral("LBH-25-0001"), QStringLiteral("retard"),
         true},
        {QStringLiteral("7"), QStringLiteral("Moussa Keïta"), QString(), QStringLiteral("absent"), false},
        {QStringLiteral("8"), QString(), QStringLiteral("M"), QStringLiteral("present"), false}};
    for (const LigneAppel& l : lignes) {
        // The object the roll-call screen writes: the five field names as keys.
        const Json ecrite = {{"eleve", json::utf8(l.eleve)},
                             {"nom_complet", json::utf8(l.nom_complet)},
                             {"matricule", json::utf8(l.matricule)},
                             {"statut", json::utf8(l.statut)},
                             {"justifiee", l.justifiee}};
        EXPECT_EQ(LigneAppel::depuis(Json::parse(ecrite.dump())), l) << ecrite.dump();
    }
}

}  // namespace
