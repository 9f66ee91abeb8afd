// CTest label: changement
// The lesson change writer against the demo instance, running and stopped: what the mirror and
// the queue hold after each kind of write, the display fields of a row kept on the workstation,
// folds into waiting writes, refusals, and how the instance takes the rows the page writes.
#include "changement_banc.h"

#include "socle/erreurs.h"
#include "soutien/acces/enseignant.h"
#include "ui/enseignant/creneau.h"

#include <QRegularExpression>

namespace {

using changement_tests::Banc;
using changement_tests::CHANGEMENTS;
using changement_tests::id_de;
using emploi_souple::Ecriture;

// The third group must start with 4 (the version) and the fourth with 8, 9, a or b (the variant).
// The anchors and the lowercase classes also turn down braces and capitals.
const QRegularExpression UUID4(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));

TEST(EcritureChangement, une_creation_hors_ligne_garde_la_ligne_et_ses_libelles) {
    Banc b;
    ASSERT_FALSE(b.creneau.is_null());
    // A slot of the mirror with known hours and subject, and one without subject name.
    b.miroir.poser(QStringLiteral("creneaux"),
                   std::vector<Json>{Json{{"id", "s-lundi"},
                                          {"jour", "lundi"},
                                          {"heure_debut", "08:00:00"},
                                          {"heure_fin", "10:00:00"},
                                          {"matiere_nom", "Mathématiques"}},
                                     Json{{"id", "s-nu"}, {"jour", "MARDI"}, {"heure_debut", "9:5"}}});
    // Stopped before the first write, so the creation below cannot reach the instance and must be
    // kept in the mirror and the queue.
    b.instance.arreter();
    Ecriture e(b.client, b.file, b.miroir);
    Json corps = b.annulation();
    corps["creneau"] = "s-lundi";
    // Two ways of having no name to show: an identifier the mirror cannot resolve still gives a
    // `matiere_nom` key, empty, while a null one gives no key at all.
    corps["matiere"] = "matiere-inconnue";
    corps["enseignant"] = nullptr;
    const Json ligne = e.creer(CHANGEMENTS, corps, QStringLiteral("Emploi du temps : Annulation le 2026-01-12"));

    EXPECT_FALSE(corps.contains("id")) << "the caller's body is not changed";
    const QString id = id_de(ligne["id"]);
    EXPECT_TRUE(UUID4.match(id).hasMatch()) << id.toStdString();
    // One value serves as row identifier and client reference. The last test posts such a body
    // twice and gets 201, then 200, so a queued creation can be sent again without making a second
    // row.
    EXPECT_EQ(ligne["reference_client"], ligne["id"]);
    EXPECT_EQ(ligne["_local"], true);
    // The writing date belongs to the queued body alone; neither the returned row nor the mirror's
    // copy, equal to it, has it.
    EXPECT_FALSE(ligne.contains("fait_le"));
    EXPECT_FALSE(ligne.contains("ecole"));
    // Built from the mirror's slot: "lundi" takes a capital, "08:00:00" and "10:00:00" lose their
    // seconds, and the subject's name follows the middle dot.
    EXPECT_EQ(ligne["creneau_libelle"], "Lundi 08:00–10:00 · Mathématiques");
    EXPECT_EQ(ligne["nature_libelle"], "Cours annulé");
    EXPECT_EQ(ligne["scenario_libelle"], "Annulation");
    EXPECT_FALSE(ligne["classe_nom"].get<std::string>().empty());
    EXPECT_EQ(ligne["matiere_nom"], "") << "a subject the mirror does not hold reads empty";
    EXPECT_FALSE(ligne.contains("enseignant_nom")) << "no name for a null teacher";
    EXPECT_EQ(e.differes, 1);

    const auto garde = b.miroir.lire(CHANGEMENTS, id);
    ASSERT_TRUE(garde);
    // The whole row is compared, so the caller gets exactly what the mirror stores, labels and
    // `_local` marker included.
    EXPECT_EQ(*garde, ligne);
    EXPECT_EQ(b.miroir.locaux(CHANGEMENTS).size(), 1u);
    const auto ops = b.file.file();
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].methode, QStringLiteral("POST"));
    EXPECT_EQ(ops[0].url, QStringLiteral("/ressources/changements-edt/"));
    EXPECT_EQ(ops[0].identifiant, id);
    EXPECT_TRUE(ops[0].corps.contains("fait_le")) << "the road dates what it queues";
    EXPECT_EQ(ops[0].corps["reference_client"], json::utf8(id));

    // The display fields on their own: a slot without subject name, a slot missing, empty values
    // (read through the accessor).
    const Json libelles = essai::acces(e)._libelles(
        Json{{"creneau", "s-nu"}, {"classe", ""}, {"jour", "mERCREDI"}, {"nature", "inconnue"}});
    // "MARDI" becomes "Mardi", "9:5" is padded to "09:05", the missing end leaves nothing after
    // the dash, and "Cours" stands in for the missing subject name.
    EXPECT_EQ(libelles["creneau_libelle"], "Mardi 09:05– · Cours");
    EXPECT_EQ(libelles["jour_libelle"], "Mercredi");
    // An unknown nature keeps its label key with an empty text, whereas an empty class or a slot
    // absent from the mirror adds no key.
    EXPECT_EQ(libelles["nature_libelle"], "");
    EXPECT_FALSE(libelles.contains("classe_nom"));
    EXPECT_FALSE(essai::acces(e)._libelles(Json{{"creneau", "absent"}}).contains("creneau_libelle"));

    // Two creations never share an identifier.
    const Json autre = e.creer(CHANGEMENTS, b.annulation(), QStringLiteral("x"));
    EXPECT_NE(autre["id"], ligne["id"]);
    EXPECT_EQ(e.differes, 2);
}

TEST(EcritureChangement, en_ligne_la_ligne_du_serveur_et_ses_modifications) {
    Banc b;
    // The expected label below is read from this slot's fields, so the test stops here when the
    // demo instance gave none.
    ASSERT_FALSE(b.creneau.is_null());
    Ecriture e(b.client, b.file, b.miroir);
    const Json ligne = e.creer(CHANGEMENTS, b.annulation(), QStringLiteral("Emploi du temps : Annulation"));
    EXPECT_EQ(e.differes, 0);
    EXPECT_FALSE(ligne.contains("_local"));
    EXPECT_TRUE(ligne.contains("updated_at")) << "the server's record";
    EXPECT_EQ(ligne["nature_libelle"], "Cours annulé");
    EXPECT_EQ(ligne["scenario_libelle"], "Annulation");
    // The expected text is composed from the slot itself, so the test does not depend on which
    // slot the demo data offers. Only the first letter of the day is changed, the rest being taken
    // as stored.
    EXPECT_EQ(ligne["creneau_libelle"],
              json::utf8(id_de(b.creneau["jour"]).left(1).toUpper() + id_de(b.creneau["jour"]).mid(1) + " " +
                         occurrences::hhmm(b.creneau["heure_debut"]) + "–" + occurrences::hhmm(b.creneau["heure_fin"]) +
                         " · " + id_de(b.creneau["matiere_nom"])));
    // A write the instance accepted leaves nothing to send and no row marked as local.
    EXPECT_TRUE(b.file.file().empty());
    EXPECT_TRUE(b.miroir.locaux(CHANGEMENTS).empty());
    const QString id = id_de(ligne["id"]);
    EXPECT_EQ(b.appeler(QStringLiteral("GET"), QStringLiteral("/ressources/changements-edt/") + id + "/")
                  .json["reference_client"],
              json::utf8(id));

    // Online, a modification takes the server's row.
    e.modifier(CHANGEMENTS, id, Json{{"motif", "Grève générale"}}, QStringLiteral("m"));
    EXPECT_EQ(e.differes, 0);
    EXPECT_EQ((*b.miroir.lire(CHANGEMENTS, id))["motif"], "Grève générale");

    // Offline, two modifications of that row leave one PATCH holding both, guarded by the row's stamp.
    const Json stamp = (*b.miroir.lire(CHANGEMENTS, id))["updated_at"];
    // The stamp was read after the online modification and before the offline ones, so it is the
    // one of the last row the server gave.
    b.instance.arreter();
    e.modifier(CHANGEMENTS, id, Json{{"motif", "Sortie"}, {"salle", "B2"}}, QStringLiteral("m1"));
    // The second body repeats `motif` and leaves out `salle`: in the merged PATCH the later reason
    // wins and the room of the first body survives.
    e.modifier(CHANGEMENTS, id, Json{{"motif", "Sortie au musée"}, {"matiere", nullptr}}, QStringLiteral("m2"));
    // The counter follows the writes put off, not the queue's length: two modifications count 2
    // though a single PATCH waits.
    EXPECT_EQ(e.differes, 2);
    const auto ops = b.file.file();
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].methode, QStringLiteral("PATCH"));
    EXPECT_EQ(ops[0].identifiant, id) << "the bare row identifier";
    EXPECT_EQ(ops[0].corps["motif"], "Sortie au musée");
    EXPECT_EQ(ops[0].corps["salle"], "B2");
    // Folding the second modification keeps the server's stamp as guard, although the mirror's row
    // had already been changed locally by the first.
    EXPECT_EQ(ops[0].corps["si_inchange_depuis"], stamp);
    const Json garde = *b.miroir.lire(CHANGEMENTS, id);
    EXPECT_FALSE(garde.contains("si_inchange_depuis")) << "only the queued body carries the guard";
    EXPECT_EQ(garde["_local"], true);
    EXPECT_EQ(garde["salle"], "B2");
    EXPECT_EQ(garde["motif"], "Sortie au musée");
    EXPECT_EQ(garde["classe_nom"], ligne["classe_nom"]) << "the row's own fields stay";
}

TEST(EcritureChangement, modifier_hors_ligne_une_creation_en_attente_ou_une_ligne_inconnue) {
    Banc b;
    b.instance.arreter();
    Ecriture e(b.client, b.file, b.miroir);
    const QString id = id_de(e.creer(CHANGEMENTS, b.annulation(), QStringLiteral("c"))["id"]);
    e.modifier(CHANGEMENTS, id, Json{{"motif", "Neige"}}, QStringLiteral("m"));
    auto ops = b.file.file();
    ASSERT_EQ(ops.size(), 1u) << "folded into the waiting creation";
    EXPECT_EQ(ops[0].methode, QStringLiteral("POST"));
    EXPECT_EQ(ops[0].corps["motif"], "Neige");
    // The row does not exist on the server yet, so a creation has no earlier state to be compared
    // with.
    EXPECT_FALSE(ops[0].corps.contains("si_inchange_depuis"));

    // A row the mirror does not hold: the body, its display fields, the id and the marker only.
    e.modifier(CHANGEMENTS, QStringLiteral("inconnue"), Json{{"nature", "modifie"}}, QStringLiteral("m"));
    const Json seule = *b.miroir.lire(CHANGEMENTS, QStringLiteral("inconnue"));
    EXPECT_EQ(seule,
              (Json{{"nature", "modifie"}, {"nature_libelle", "Cours modifié"}, {"id", "inconnue"}, {"_local", true}}));
    ops = b.file.file();
    ASSERT_EQ(ops.size(), 2u);
    // With no row in the mirror there is no `updated_at` to take, and the guard is null.
    EXPECT_TRUE(ops[1].corps["si_inchange_depuis"].is_null());
    // One creation, one modification folded into it and one of the unknown row make 3, for two
    // waiting operations.
    EXPECT_EQ(e.differes, 3);
}

TEST(EcritureChangement, retirer_une_creation_en_attente_une_ligne_du_serveur_et_un_refus) {
    Banc b;
    ASSERT_FALSE(b.creneau.is_null());
    Ecriture e(b.client, b.file, b.miroir);
    // Both rows are created while the instance runs, so they are server rows; the one created
    // after the stop is known to the workstation alone. `retirer` treats the two kinds
    // differently.
    const QString en_ligne = id_de(e.creer(CHANGEMENTS, b.annulation(), QStringLiteral("c"))["id"]);
    const QString refusee = id_de(e.creer(CHANGEMENTS, b.annulation(QStringLiteral("b")), QStringLiteral("c"))["id"]);

    // A row deleted on the server behind the workstation's back: the removal is refused, the row kept.
    ASSERT_EQ(
        b.appeler(QStringLiteral("DELETE"), QStringLiteral("/ressources/changements-edt/") + refusee + "/").statut /
            100,
        2);
    // An answer that refuses is not a missing network: the error reaches the caller, and the
    // removal is not put off for later.
    EXPECT_THROW(e.retirer(CHANGEMENTS, refusee, QStringLiteral("r")), ErreurApi);
    EXPECT_TRUE(b.miroir.lire(CHANGEMENTS, refusee));
    EXPECT_EQ(e.differes, 0);

    b.instance.arreter();
    const QString locale = id_de(e.creer(CHANGEMENTS, b.annulation(), QStringLiteral("c"))["id"]);
    // A count of 1 is the new creation alone, which also shows that the refused removal queued
    // nothing.
    ASSERT_EQ(b.file.nombre(), 1);
    e.retirer(CHANGEMENTS, locale, QStringLiteral("r"));
    EXPECT_EQ(b.file.nombre(), 0) << "an unsent creation is withdrawn, nothing sent";
    EXPECT_FALSE(b.miroir.lire(CHANGEMENTS, locale));
    EXPECT_EQ(e.differes, 1) << "only the creation counted";

    e.retirer(CHANGEMENTS, en_ligne, QStringLiteral("r"));
    const auto ops = b.file.file();
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].methode, QStringLiteral("DELETE"));
    // The prefix sets a removal apart from a POST or PATCH of the same row, which are queued under
    // the bare identifier.
    EXPECT_EQ(ops[0].identifiant, QStringLiteral("suppr:") + en_ligne);
    EXPECT_FALSE(b.miroir.lire(CHANGEMENTS, en_ligne));
    // The offline creation and this removal make 2; withdrawing the unsent creation added nothing.
    EXPECT_EQ(e.differes, 2);
}

// The waiting removal of another table's row of the same identifier is not replaced.
TEST(EcritureChangement, une_suppression_d_une_autre_table_au_meme_identifiant_reste_en_attente) {
    Banc b;
    b.instance.arreter();
    // Queued by hand under "suppr:x1", the very identifier `retirer` gives to the removal of row
    // x1 below, but for the table `creneaux`.
    b.file.empiler(QStringLiteral("Retirer le créneau"), QStringLiteral("DELETE"),
                   QStringLiteral("/ressources/creneaux/x1/"), Json::object(), QStringLiteral("suppr:x1"),
                   QStringLiteral("creneaux"), QStringLiteral("x1"));
    // Without the `_local` marker the row passes for one the server knows, so its removal has to
    // be queued.
    b.miroir.poser(CHANGEMENTS, std::vector<Json>{Json{{"id", "x1"}, {"classe", "c"}}});
    Ecriture e(b.client, b.file, b.miroir);
    e.retirer(CHANGEMENTS, QStringLiteral("x1"), QStringLiteral("r"));
    const auto ops = b.file.file();
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].url, QStringLiteral("/ressources/creneaux/x1/"));
    EXPECT_EQ(ops[1].url, QStringLiteral("/ressources/changements-edt/x1/"));
}

TEST(InstanceChangements, les_changements_s_ecrivent_comme_la_page_les_ecrit) {
    Banc b;
    ASSERT_FALSE(b.creneau.is_null());
    const QString jeton = b.instance.jeton();
    const QString liste = QStringLiteral("/ressources/changements-edt/");
    // 200 times "é" is 400 bytes in UTF-8 and is accepted, while 201 plain letters are refused
    // below: the limit counts characters, not bytes.
    Json corps = b.annulation(QString(200, QChar(0x00E9)));
    corps["id"] = "3f1c2d4e-5a6b-4c7d-8e9f-0a1b2c3d4e5f";
    corps["reference_client"] = corps["id"];
    corps["groupe"] = "g1";
    const auto cree = b.instance.appeler(QStringLiteral("POST"), liste, corps, jeton);
    ASSERT_EQ(cree.statut, 201) << cree.corps.toStdString();
    EXPECT_EQ(cree.json["id"], corps["id"]) << "the client's identifier is kept";
    EXPECT_EQ(cree.json["classe"], corps["classe"]);
    EXPECT_EQ(cree.json["groupe"], "g1");
    EXPECT_EQ(cree.json["nature_libelle"], "Cours annulé");
    EXPECT_FALSE(cree.json["classe_nom"].get<std::string>().empty());
    EXPECT_TRUE(cree.json["creneau_libelle"].get<std::string>().find(" · ") != std::string::npos);
    // The same creation again (a replay) gives the stored row.
    EXPECT_EQ(b.instance.appeler(QStringLiteral("POST"), liste, corps, jeton).statut, 200);

    // `changements` is laid over a valid cancellation, and `champ` is the key the refusal must
    // name under `champs`.
    struct Cas {
        const char* nom;
        Json changements;
        const char* champ;
    };
    const Cas refus[] = {
        {"201 characters of reason", Json{{"motif", std::string(201, 'a')}}, "motif"},
        {"no nature", Json{{"nature", nullptr}}, "nature"},
        {"no day", Json{{"date", nullptr}}, "date"},
        {"an unknown nature", Json{{"nature", "oublie"}}, "nature"},
        {"an end before the start", Json{{"heure_debut", "10:00"}, {"heure_fin", "09:00"}}, "heure_fin"},
    };
    for (const Cas& c : refus) {
        SCOPED_TRACE(c.nom);
        Json essai = b.annulation();
        // A null value replaces the field and does not remove it, so these cases send an explicit
        // null.
        for (const auto& [k, v] : c.changements.items()) essai[k] = v;
        const auto r = b.instance.appeler(QStringLiteral("POST"), liste, essai, jeton);
        EXPECT_EQ(r.statut, 400) << r.corps.toStdString();
        EXPECT_TRUE(r.json["champs"].contains(c.champ)) << r.corps.toStdString();
    }
    const QString chemin = liste + id_de(corps["id"]) + "/";
    // The limit on the reason holds for a modification as well as for a creation. This comes
    // before the DELETE, since it needs the row to exist.
    EXPECT_EQ(b.instance.appeler(QStringLiteral("PATCH"), chemin, Json{{"motif", std::string(201, 'b')}}, jeton).statut,
              400);
    // The integer division accepts any success status: 200 and 204 both give 2.
    EXPECT_EQ(b.instance.appeler(QStringLiteral("DELETE"), chemin, nullptr, jeton).statut / 100, 2);
    EXPECT_EQ(b.instance.appeler(QStringLiteral("GET"), chemin, nullptr, jeton).statut, 404);
}

}  // namespace
