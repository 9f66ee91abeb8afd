// CTest label: catalogue
// The rules the catalogue carries: rights, writing revision, what a person sees, school-year
// defaults, proposed choices, required fields and display columns.
#include "catalogue/ressources.h"
#include "socle/monnaie.h"
#include "socle/valeurs.h"

#include "soutien/impression.h"
#include "soutien/jour_des_essais.h"

#include <gtest/gtest.h>

using namespace ressources;

namespace {

// trouver gives null for an unknown name. Throwing here lets the tests chain calls on the result,
// and a misspelt entry fails its own test with the name in the message instead of crashing the
// whole run.
const Ressource& entree(const char* nom) {
    const Ressource* r = trouver(QString::fromUtf8(nom));
    if (!r) throw std::runtime_error(std::string("pas d'entrée ") + nom);
    return *r;
}

// The order of the list is kept, so comparing names also checks the order of the entries.
QStringList noms(const QList<const Ressource*>& liste) {
    QStringList n;
    for (const Ressource* r : liste) n.append(r->nom);
    return n;
}

// What a modification of an existing row sends: the fields neither read-only nor creation only.
QStringList envoyes_en_modification(const Ressource& r) {
    // The keys come out in the order of the form's fields, so the expected lists below depend on
    // that order as well as on the two flags.
    QStringList cles;
    for (const Champ& c : r.champs)
        if (!c.lecture_seule && !c.creation_seule) cles.append(c.cle);
    return cles;
}

// ecriture_servie accepts a pointer to this local type, so that overload relies only on a revision
// member and not on one particular class of capabilities.
struct Capacites {
    long long revision = 0;
};

}  // namespace

TEST(Regles, DroitsInconnusVidesOuEnCommun) {
    const Ressource ouverte{.nom = "x", .droits_lecture = {}, .droits_ecriture = {}};
    // Reading and writing have separate lists: scolarite opens the first and not the second, which
    // lets the checks below tell the two apart.
    const Ressource gardee{.nom = "y", .droits_lecture = {"direction", "scolarite"}, .droits_ecriture = {"direction"}};
    const Action geste{.libelle = "Valider", .url = "/x/{id}/", .droits = {"compta_saisie"}};
    const Action libre{.libelle = "Libre", .url = "/x/{id}/"};

    // Rights the instance does not tell: everything is shown.
    EXPECT_TRUE(gardee.lisible_par(std::nullopt));
    // An absent list and an empty one are opposite cases. std::nullopt means the rights are
    // unknown and lets everything through, while an empty QStringList means that the person holds
    // none.
    EXPECT_TRUE(gardee.modifiable_par(std::nullopt));
    EXPECT_TRUE(geste.permise_a(std::nullopt));
    // Known rights, none held: only what names no right.
    const Droits aucun = QStringList();
    EXPECT_TRUE(ouverte.lisible_par(aucun));
    EXPECT_TRUE(ouverte.modifiable_par(aucun));
    EXPECT_TRUE(libre.permise_a(aucun));
    EXPECT_FALSE(gardee.lisible_par(aucun));
    EXPECT_FALSE(geste.permise_a(aucun));
    // One name in common is enough; none in common is a no.
    const Droits scolarite = QStringList{"familles", "scolarite"};
    // Only scolarite is shared with the reading list; familles plays no part. Writing needs
    // direction and the gesture needs compta_saisie, so both are refused.
    EXPECT_TRUE(gardee.lisible_par(scolarite));
    EXPECT_FALSE(gardee.modifiable_par(scolarite));
    EXPECT_FALSE(geste.permise_a(scolarite));
    EXPECT_TRUE(geste.permise_a(QStringList{"compta_saisie"}));
}

TEST(Regles, UneRevisionConnueTropBasseRefuseUneInconnueLaisseFaire) {
    const Ressource r{.nom = "modeles-paie", .revision_ecriture = 46};
    struct Cas {
        std::optional<long long> revision;
        bool servie;
    };
    // The threshold is inclusive: 45 is refused and 46 accepted. Zero, a negative number and no
    // value at all count as an unknown revision, which never blocks writing. The -999 in the
    // message only stands for the missing value when a case fails.
    const Cas cas[] = {{45, false}, {46, true}, {47, true}, {0, true}, {-2, true}, {std::nullopt, true}};
    for (const Cas& c : cas) {
        EXPECT_EQ(r.ecriture_servie(c.revision), c.servie) << c.revision.value_or(-999);
    }

    const Capacites vieille{45}, recente{46}, muette{0};
    EXPECT_FALSE(r.ecriture_servie(&vieille));
    EXPECT_TRUE(r.ecriture_servie(&recente));
    EXPECT_TRUE(r.ecriture_servie(&muette));
    // The cast picks the pointer overload for a null pointer, which is treated like an unknown
    // revision.
    EXPECT_TRUE(r.ecriture_servie(static_cast<const Capacites*>(nullptr)));

    // With no revision_ecriture set there is no threshold, so even revision 1 is served.
    const Ressource sans{.nom = "absences"};
    for (long long revision : {-1LL, 0LL, 1LL, 45LL}) {
        EXPECT_TRUE(sans.ecriture_servie(revision));
    }
    // The report cards carry their own threshold.
    EXPECT_FALSE(entree("bulletins").ecriture_servie(38));
    EXPECT_TRUE(entree("bulletins").ecriture_servie(39));
    EXPECT_TRUE(entree("bulletins").ecriture_servie(0));
}

TEST(Regles, DisponiblesDansLOrdreDuCatalogueUneFoisChacune) {
    // The input is out of order, holds eleves twice and names an entry the catalogue does not
    // have. The result follows the catalogue, where absences comes before eleves, drops the
    // unknown name and keeps one eleves.
    const QStringList servies = {"eleves", "ressource-inconnue", "absences", "eleves"};
    EXPECT_EQ(noms(disponibles(servies, std::nullopt)), QStringList({"absences", "eleves"}));
    // The pointers lead to the catalogue's own entries, not to copies, so they can be compared
    // with what trouver returns.
    EXPECT_EQ(disponibles(servies, std::nullopt).first(), trouver(u"absences"));

    // A family counter: pupils yes (named in their reading set), absences no, classes open to all.
    const QStringList plus = {"classes", "absences", "eleves", "encaissements"};
    // encaissements disappears along with absences, as neither names familles among its reading
    // rights. With no right held, classes alone remains.
    EXPECT_EQ(noms(disponibles(plus, QStringList{"familles"})), QStringList({"eleves", "classes"}));
    EXPECT_EQ(noms(disponibles(plus, QStringList())), QStringList({"classes"}));
    EXPECT_TRUE(disponibles({}, std::nullopt).isEmpty());
}

TEST(Regles, RentreeEnCoursEtDefautsDeLAnnee) {
    struct Cas {
        QDate jour;
        int rentree;
        const char *libelle, *debut, *fin;
    };
    // The school year turns on 1 September: 31 August 2025 still belongs to the year begun in
    // 2024, and the next day opens 2025. From January to August the starting year is therefore the
    // calendar year minus one. The default dates run from 1 October of that year to 30 June of the
    // next.
    const Cas cas[] = {
        {QDate(2025, 8, 31), 2024, "2024-2025", "2024-10-01", "2025-06-30"},
        {QDate(2025, 9, 1), 2025, "2025-2026", "2025-10-01", "2026-06-30"},
        {QDate(2026, 1, 15), 2025, "2025-2026", "2025-10-01", "2026-06-30"},
        {QDate(2026, 6, 30), 2025, "2025-2026", "2025-10-01", "2026-06-30"},
        {QDate(2025, 12, 31), 2025, "2025-2026", "2025-10-01", "2026-06-30"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.jour.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(rentree_en_cours(c.jour), c.rentree);
        EXPECT_EQ(defaut_libelle_annee(c.jour), c.libelle);
        EXPECT_EQ(defaut_debut_annee(c.jour), c.debut);
        EXPECT_EQ(defaut_fin_annee(c.jour), c.fin);
    }
    // Without a day: today.
    const QDate aujourdhui = soutien::aujourdhui_a_l_ecole();
    // The form without an argument must use the school's day, as given by the test support, for
    // its result to match the form that receives a day.
    EXPECT_EQ(rentree_en_cours(), rentree_en_cours(aujourdhui));

    // A computed default wins over a fixed one and follows the day it is asked on.
    const Champ champ{
        .cle = "annee_libelle", .libelle = "Année scolaire", .defaut = "fixe", .defaut_calcule = Calcul::libelle_annee};
    // 1 September 2026 gives 2026-2027, and the fixed text "fixe" is ignored.
    EXPECT_EQ(champ.valeur_initiale(QDate(2026, 9, 1)), Json("2026-2027"));
    const Champ fixe{.cle = "ordre", .libelle = "Ordre", .type = "entier", .defaut = 10};
    EXPECT_EQ(fixe.valeur_initiale(), Json(10));
    const Champ sans{.cle = "x", .libelle = "X"};
    // A field without a default starts as JSON null, which differs from an empty text or a zero.
    EXPECT_TRUE(sans.valeur_initiale().is_null());
}

TEST(Regles, ChoixProposesBornesParLesModesDeLInstance) {
    // Both references point into the catalogue and stay the same through the test. Only the modes
    // held by monnaie change, so choix_proposes has to consult them at each call.
    const Champ& mode = *entree("ventes").champ(u"mode_paiement");
    const Champ& type = *entree("pieces-comptables").champ(u"type_piece");

    // definir without arguments puts back the default modes. That setting is shared by the whole
    // process, so the test sets it before its first check and restores it at the end, or later
    // tests would see Wave and MTN only.
    monnaie::definir();
    EXPECT_EQ(choix_proposes(mode), Paires({{"especes", "Espèces"},
                                            {"wave", "Wave"},
                                            {"orange_money", "Orange Money"},
                                            {"moov_money", "Moov Money"},
                                            {"virement", "Virement"},
                                            {"cheque", "Chèque"}}));
    monnaie::definir(
        "FCFA", Json::array({{{"code", "wave"}, {"libelle", "Wave"}}, {{"code", "mtn_money"}, {"libelle", "MTN"}}}));
    // Codes, labels and order all come from the instance: especes is gone, and mtn_money takes the
    // short label it was given.
    EXPECT_EQ(choix_proposes(mode), Paires({{"wave", "Wave"}, {"mtn_money", "MTN"}}));
    // The field itself still holds every mode, and other fields keep their own choices.
    EXPECT_EQ(mode.choix, MODES_PAIEMENT);
    EXPECT_EQ(choix_proposes(type), type.choix);
    // The change is made on a copy, leaving the catalogue as it was. A filter name that
    // choix_proposes does not know falls back on the field's own choices instead of an empty list.
    Champ inconnu = type;
    inconnu.choix_filtre = "autre_chose";
    EXPECT_EQ(choix_proposes(inconnu), type.choix);
    monnaie::definir();

    // Every payment-mode field of these entries is bounded so.
    for (const char* nom : {"ventes", "encaissements", "pieces-comptables", "depenses-recurrentes"}) {
        EXPECT_EQ(entree(nom).champ(u"mode_paiement")->choix_filtre, "modes_paiement") << nom;
    }
}

TEST(Regles, ListesDeChoixPartagees) {
    // ASSERT stops the test if the size is wrong, before an index into the list is used.
    ASSERT_EQ(PAYS.size(), 18);
    EXPECT_EQ(PAYS.first(), Paire("Mali", "Mali"));
    EXPECT_EQ(PAYS[2], Paire("Côte d'Ivoire", "Côte d'Ivoire"));
    EXPECT_EQ(PAYS.last(), Paire("France", "France"));
    for (const Paire& p : PAYS) {
        // Value and label are the same text, so correcting the spelling of a country also changes
        // the value a form sends.
        EXPECT_EQ(p.first, p.second);
    }
    EXPECT_EQ(MODES_PAIEMENT, monnaie::TOUS_LES_MODES);
    EXPECT_EQ(MODES_PAIEMENT.size(), 8);
    EXPECT_EQ(MODELES_DE_CYCLES.size(), 5);
    EXPECT_EQ(COMPARATEURS_LMD.first(), Paire(">=", "≥"));
}

TEST(Regles, ChampsRequisManquantsALaCreation) {
    const Ressource& absences = entree("absences");
    EXPECT_EQ(champs_manquants(absences, Json::object()), QStringList({"classe", "eleve", "date"}));
    // A text of spaces and a null both count as missing, whereas the date is present. The answer
    // follows the order of the form's fields.
    EXPECT_EQ(champs_manquants(absences, Json{{"classe", "  "}, {"eleve", nullptr}, {"date", "2026-01-05"}}),
              QStringList({"classe", "eleve"}));
    // A reference may be a number or a text: 3 and "e1" are both accepted as filled.
    EXPECT_TRUE(champs_manquants(absences, Json{{"classe", 3}, {"eleve", "e1"}, {"date", "2026-01-05"}}).isEmpty());
    // Zero is a value; an empty list of cycles is not.
    const Ressource& niveaux = entree("niveaux");
    EXPECT_TRUE(champs_manquants(niveaux, Json{{"nom", "6e"}, {"ordre", 0}, {"cycle", 1}}).isEmpty());
    const Ressource& conges = entree("conges");
    // The start date "x" is not reported, because this function looks at presence and leaves the
    // form of a value unchecked.
    EXPECT_EQ(champs_manquants(conges, Json{{"nom", "Noël"}, {"type_conge", "vacances"}, {"date_debut", "x"}}),
              QStringList({"date_fin"}));
    // Read-only fields are never asked; a body that is not an object misses everything.
    EXPECT_TRUE(champs_manquants(entree("bulletins"), Json::object()).isEmpty());
    EXPECT_EQ(champs_manquants(entree("matieres"), Json::array()), QStringList({"nom", "code"}));
}

TEST(Regles, AffichagesRemplisDesLignesReferenceesEtDesChoix) {
    // These rows play the server. Each key joins resource, searched column and value, so the role
    // can be found by code only and the pupil and class by id only.
    const QHash<QString, Json> lignes = {
        {"eleves/id/e7", Json{{"id", "e7"}, {"nom_complet", "Awa Traoré"}}},
        {"classes/id/3", Json{{"id", 3}, {"nom", "6e A"}}},
        {"roles/code/compta", Json{{"id", 9}, {"code", "compta"}, {"nom", "Comptable"}}},
    };
    // Counts the calls to the reader, so that the last case can prove that nothing was looked up.
    int lectures = 0;
    const LireReference lire = [&](const QString& ressource, const QString& cle, const Json& valeur) {
        ++lectures;
        // valeurs::texte turns the number 3 into "3", which is how a numeric reference reaches the
        // key classes/id/3. No match gives std::nullopt, which tells a missing row from an empty
        // one.
        const auto it = lignes.constFind(ressource + "/" + cle + "/" + valeurs::texte(valeur));
        return it == lignes.constEnd() ? std::nullopt : std::optional<Json>(*it);
    };

    Json absence{{"eleve", "e7"},
                 {"classe", 3},
                 {"type_absence", "retard"},
                 {"moment", "apres_midi"},
                 {"statut_libelle", "Justifiée"}};
    // The row is completed in place. Names come from the referenced rows, as e7 gives Awa Traoré,
    // and labels from the field's own choices, as retard gives Retard.
    remplir_affichages(entree("absences"), absence, lire);
    EXPECT_EQ(absence["eleve_nom"], "Awa Traoré");
    EXPECT_EQ(absence["classe_nom"], "6e A");
    EXPECT_EQ(absence["type_libelle"], "Retard");
    EXPECT_EQ(absence["moment_libelle"], "Après-midi");
    EXPECT_EQ(absence["statut_libelle"], "Justifiée") << "ce que le serveur calcule reste tel quel";

    // The role of a post is found by its code, not its id.
    Json poste{{"nom", "Caisse"}, {"role", "compta"}};
    // The lookup asks for roles/code/compta. Searching by id would build roles/id/compta, find
    // nothing and leave the name unfilled.
    remplir_affichages(entree("postes"), poste, lire);
    EXPECT_EQ(poste["role_nom"], "Comptable");

    // A reference emptied empties its name; one that finds no row leaves what was there.
    Json inconnu{{"eleve", "e99"}, {"eleve_nom", "Ancien nom"}, {"classe", nullptr}, {"classe_nom", "6e A"}};
    // The two references fail differently: e99 is set but unknown, so the old name stays, while
    // the null class wipes "6e A", which would otherwise describe a class the row no longer has.
    remplir_affichages(entree("absences"), inconnu, lire);
    EXPECT_EQ(inconnu["eleve_nom"], "Ancien nom");
    EXPECT_TRUE(inconnu["classe_nom"].is_null());
    EXPECT_TRUE(inconnu["type_libelle"].is_null()) << "pas de type, pas de libellé";

    // A value outside the choices shows as it is; a row that is not an object is left alone.
    Json tiers{{"type_absence", "inconnu"}};
    remplir_affichages(entree("absences"), tiers, lire);
    EXPECT_EQ(tiers["type_libelle"], "inconnu");
    Json pas_objet = Json::array();
    // The counter is reset because the earlier calls have already raised it.
    lectures = 0;
    remplir_affichages(entree("absences"), pas_objet, lire);
    EXPECT_EQ(lectures, 0);
    EXPECT_TRUE(pas_objet.is_array());

    // The display naming is not uniform: the table says where each comes from.
    EXPECT_EQ(entree("absences").affichage(u"type_libelle")->source, "type_absence");
    EXPECT_EQ(entree("encaissements").affichage(u"mode_libelle")->source, "mode_paiement");
    EXPECT_EQ(entree("classes").affichage(u"annee_libelle")->source, "annee_scolaire");
    // A payment has no class of its own here: its class name is taken from the enrolment it refers
    // to.
    EXPECT_EQ(entree("encaissements").affichage(u"classe_nom")->ref, "inscriptions");
}

TEST(Regles, LectureSeuleEtCeQueLaModificationEnvoie) {
    // Read-only resources: no form, yet their decisions stay, outside /ressources/.
    for (const char* nom : {"seances", "evaluations", "notes"}) {
        EXPECT_TRUE(entree(nom).lecture_seule) << nom;
        EXPECT_TRUE(entree(nom).champs.isEmpty()) << nom;
    }
    const Ressource& seances = entree("seances");
    // ASSERT guards the pointers that follow, since action is dereferenced without a test.
    ASSERT_EQ(seances.actions.size(), 2);
    EXPECT_TRUE(seances.action(u"Valider")->permise_a(QStringList{"scolarite"}));
    EXPECT_FALSE(seances.action(u"Valider")->permise_a(QStringList{"vie_scolaire"}));
    // The part {id} stands for the row's identifier.
    EXPECT_EQ(seances.action(u"Rejeter")->url, "/seances/{id}/rejeter/");
    EXPECT_EQ(seances.action(u"Rejeter")->champ, "motif");
    const Action& valider = *entree("evaluations").action(u"Valider");
    EXPECT_EQ(valider.url, "/evaluations/{id}/valider/");
    // A decision carries its own rights: vie_scolaire may validate an evaluation but not a
    // session, so the same label does not mean the same permission.
    EXPECT_TRUE(valider.permise_a(QStringList{"vie_scolaire"}));
    EXPECT_TRUE(valider.permise_a(QStringList{"scolarite"}));

    // Report cards: only the council's two fields are sent; neither created nor deleted.
    const Ressource& bulletins = entree("bulletins");
    EXPECT_EQ(envoyes_en_modification(bulletins), QStringList({"appreciation_conseil", "decision_conseil"}));
    EXPECT_FALSE(bulletins.creation);
    EXPECT_FALSE(bulletins.suppression);
    EXPECT_TRUE(bulletins.modifiable_par(QStringList{"direction"}));
    EXPECT_FALSE(bulletins.modifiable_par(QStringList{"vie_scolaire"}));

    // A payment: created at its own address with a receipt number, then only two fields move.
    const Ressource& encaissements = entree("encaissements");
    // The other fields of a payment are read-only or creation only, so a later change cannot send
    // the amount again.
    EXPECT_EQ(envoyes_en_modification(encaissements), QStringList({"reference", "observation"}));
    EXPECT_EQ(encaissements.url_creation, "/encaissements/");
    EXPECT_TRUE(encaissements.carnet);
    EXPECT_FALSE(encaissements.suppression);

    // Parents never move: an excuse note to another absence, a copy to another homework or pupil.
    EXPECT_TRUE(entree("justificatifs-absence").champ(u"absence")->creation_seule);
    EXPECT_EQ(envoyes_en_modification(entree("remises-devoir")),
              QStringList({"fichier", "commentaire", "note", "appreciation"}));
    EXPECT_EQ(envoyes_en_modification(entree("changements-edt")), QStringList({"motif"}));
    EXPECT_FALSE(entree("changements-edt").creation);
    const Ressource& documents = entree("documents-delivres");
    // Both sides have to agree: no field is left to send and modification is off, so a delivered
    // document stays as it was issued.
    EXPECT_TRUE(envoyes_en_modification(documents).isEmpty());
    EXPECT_FALSE(documents.modification);
    EXPECT_FALSE(documents.suppression);
}

TEST(Regles, GestesSurLaLigneEtSurLaListe) {
    // The two decisions on an excuse note share one address and differ by their body.
    const Ressource& justificatifs = entree("justificatifs-absence");
    const Action& accepter = *justificatifs.action(u"Accepter");
    const Action& refuser = *justificatifs.action(u"Refuser");
    EXPECT_EQ(accepter.url, refuser.url);
    // The body is a vector of pairs, so the comparison covers order as well as content.
    EXPECT_EQ(accepter.corps, (std::vector<std::pair<QString, Json>>{{"decision", "accepte"}}));
    EXPECT_TRUE(accepter.champ.isEmpty());
    EXPECT_EQ(refuser.corps, (std::vector<std::pair<QString, Json>>{{"decision", "refuse"}}));
    // Refusing asks for a text under the key commentaire, while accepting has an empty champ and
    // asks nothing.
    EXPECT_EQ(refuser.champ, "commentaire");
    EXPECT_EQ(refuser.champ_libelle, "Pourquoi ?");
    // The right to modify a row does not carry over to its gestures: vie_scolaire may write an
    // excuse note but may not decide on it, as the next line shows.
    EXPECT_FALSE(refuser.permise_a(QStringList{"vie_scolaire"}));
    EXPECT_TRUE(justificatifs.modifiable_par(QStringList{"vie_scolaire"}));

    // Pupil gestures: three modifications of the row, one account opening for the families.
    const Ressource& eleves = entree("eleves");
    // These gestures use the generic address of the row with PATCH, so what sets them apart is the
    // body they send or the fields they ask.
    for (const char* libelle : {"Changer de classe", "Désactiver", "Réactiver"}) {
        const Action& a = *eleves.action(QString::fromUtf8(libelle));
        EXPECT_EQ(a.methode, "PATCH") << libelle;
        EXPECT_EQ(a.url, "/ressources/eleves/{id}/") << libelle;
        EXPECT_FALSE(a.permise_a(QStringList{"familles"})) << libelle;
    }
    EXPECT_EQ(eleves.action(u"Désactiver")->corps, (std::vector<std::pair<QString, Json>>{{"is_active", false}}));
    EXPECT_TRUE(eleves.action(u"Réactiver")->champs.isEmpty());
    const Action& compte = *eleves.action(u"Ouvrir un compte");
    EXPECT_TRUE(compte.permise_a(QStringList{"familles"}));
    EXPECT_FALSE(compte.champs.first().requis);
    EXPECT_EQ(compte.retour, Paires({{"identifiant", "identifiant"}}));
    // A pupil's guardian link may stay blank, hence the empty first choice; a parent's link starts
    // directly with a real value.
    EXPECT_EQ(eleves.champ(u"tuteur_lien")->choix.first(), Paire("", "—"));
    EXPECT_NE(entree("parents").champ(u"lien")->choix.first().first, "");

    // Gestures on the whole list: no row, a small form, the rows of the answer under a key.
    struct Cas {
        const char *ressource, *libelle, *url, *cle_des_lignes;
        QStringList demandes;
    };
    const Cas cas[] = {
        {"bulletins", "Arrêter les bulletins", "/ressources/bulletins/arreter/", "bulletins", {"classe", "periode"}},
        {"documents-delivres",
         "Délivrer à toute la classe",
         "/ressources/documents-delivres/lot/",
         "documents",
         {"classe", "type_document"}},
        {"cycles", "Partir d'un modèle", "/ressources/cycles/modele/", "cycles", {"modele", "retirer_inutilises"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.libelle);
        const Action& a = *entree(c.ressource).action(QString::fromUtf8(c.libelle));
        // A gesture on the list has no row to take an identifier from, which is why none of these
        // addresses contains {id}.
        EXPECT_TRUE(a.sur_la_liste());
        EXPECT_EQ(a.url, c.url);
        EXPECT_EQ(a.cle_des_lignes, c.cle_des_lignes);
        // The keys are gathered in form order, so moving a field in the small form also breaks
        // this comparison.
        QStringList demandes;
        for (const Champ& ch : a.champs) demandes.append(ch.cle);
        EXPECT_EQ(demandes, c.demandes);
    }
    EXPECT_EQ(entree("cycles").action(u"Partir d'un modèle")->champs.first().choix, MODELES_DE_CYCLES);
    EXPECT_EQ(entree("documents-delivres").action(u"Délivrer à toute la classe")->champs[1].choix.size(), 2)
        << "le certificat de radiation se délivre élève par élève";

    // The homework gesture asks a period and quotes what the server did.
    const Action& verser = *entree("devoirs").action(u"Verser au bulletin");
    EXPECT_TRUE(verser.champs.first().requis);
    // Each pair links a key of the server's answer to the words shown with it: the value under
    // versees is announced as "notes versées".
    EXPECT_EQ(verser.retour, Paires({{"versees", "notes versées"}}));
    // Destructive look, same right: locking and unlocking a period.
    EXPECT_EQ(entree("periodes").action(u"Verrouiller")->role, "danger");
    // An empty role is the ordinary look; danger is set on locking alone.
    EXPECT_EQ(entree("periodes").action(u"Déverrouiller")->role, "");
    EXPECT_EQ(entree("bulletins").pdf_groupe, "/ressources/bulletins/pdf/?classe={classe}&periode={periode}");
}

TEST(Regles, AnneeDUneNouvelleEcoleSelonLeJour) {
    const Ressource& ecoles = entree("ecoles");
    // The three arrays are read with the same index, so their entries must stay in step: label,
    // start date, end date.
    const char* cles[] = {"annee_libelle", "annee_date_debut", "annee_date_fin"};
    const char* fin_aout[] = {"2025-2026", "2025-10-01", "2026-06-30"};
    const char* septembre[] = {"2026-2027", "2026-10-01", "2027-06-30"};
    for (int i = 0; i < 3; ++i) {
        const Champ& c = *ecoles.champ(QString::fromUtf8(cles[i]));
        EXPECT_TRUE(c.creation_seule) << cles[i];
        // The day is passed in, which keeps the result independent of the date of the run. On 31
        // August 2026 the new school still gets 2025-2026, and one day later it gets 2026-2027.
        EXPECT_EQ(c.valeur_initiale(QDate(2026, 8, 31)), Json(fin_aout[i])) << cles[i];
        EXPECT_EQ(c.valeur_initiale(QDate(2026, 9, 1)), Json(septembre[i])) << cles[i];
    }
    EXPECT_EQ(ecoles.champ(u"pays")->choix, PAYS);
    EXPECT_EQ(ecoles.champ(u"pays")->valeur_initiale(), Json("Mali"));
    EXPECT_EQ(ecoles.champ(u"latitude")->decimales, 7);
    // Another school's country is free text, so it is not held to the PAYS list used for the
    // instance's own schools.
    EXPECT_EQ(entree("ecoles-externes").champ(u"pays")->type, "texte");
}

TEST(Regles, LaMarqueOffreTousLesModesLesFormulairesCeuxDeLInstance) {
    // Here a mode is given as a pair [code, label] instead of an object with named keys; definir
    // reads both forms.
    monnaie::definir({}, Json::array({Json::array({"especes", "Espèces"})}));
    const Champ& proposes = *entree("marque").champ(u"modes_paiement");
    EXPECT_EQ(proposes.type, "refs");
    // This screen is where the accepted modes are chosen, so it must keep offering all of them.
    // Bounded by the current setting, it would show only especes and no other mode could be added
    // back.
    EXPECT_EQ(choix_proposes(proposes), MODES_PAIEMENT);
    EXPECT_EQ(choix_proposes(*entree("encaissements").champ(u"mode_paiement")), Paires({{"especes", "Espèces"}}));
    monnaie::definir();
}

TEST(Regles, DefautsDesRubriquesEtDesModelesDePaie) {
    const Ressource& rubriques = entree("rubriques-paie");
    // The kind of each value counts: ordre is the number 10, while parts_base and parts_max are
    // the texts "1" and "5", and JSON does not hold a number equal to a text. plafond expects
    // null, meaning no default.
    const std::pair<const char*, Json> defauts[] = {
        {"ordre", 10},
        {"arrondi", "franc"},
        {"soumis_cotisations", true},
        {"imposable", true},
        {"type_bareme", "progressif"},
        {"periodicite", "annuelle"},
        {"famille_mode", "aucune"},
        {"parts_base", "1"},
        {"parts_max", "5"},
        {"plafond", nullptr},
    };
    for (const auto& [cle, valeur] : defauts) {
        EXPECT_EQ(rubriques.champ(QString::fromUtf8(cle))->valeur_initiale(), valeur) << cle;
    }
    EXPECT_EQ(rubriques.champ(u"taux_salarial")->decimales, 3);
    // The remaining checks read defaut itself, the declared value, rather than valeur_initiale.
    // The two accounts are texts, not numbers.
    EXPECT_EQ(entree("modeles-paie").champ(u"compte_remuneration")->defaut, "661");
    EXPECT_EQ(entree("modeles-paie").champ(u"compte_net")->defaut, "422");
    EXPECT_TRUE(entree("modeles-paie").champ(u"est_figee")->lecture_seule);
    EXPECT_EQ(entree("lmd-seuils-mention").champ(u"echelle")->defaut, "mention");
    EXPECT_EQ(entree("lmd-seuils-mention").champ(u"ordre")->defaut, 1);
    EXPECT_EQ(entree("lmd-regles-decision").champ(u"ordre")->defaut, 1);
    EXPECT_EQ(entree("lmd-rattachements").champ(u"principal")->defaut, true);
    EXPECT_EQ(entree("lmd-elements").champ(u"obligatoire")->defaut, true);
}

TEST(Regles, CeQueLesEntreesDeStructureEtDArgentOffrent) {
    struct Cas {
        const char* nom;
        bool creation, modification, suppression, lecture_seule;
        QStringList envoyes;
    };
    // The four flags are independent: lmd-inscriptions-pedagogiques is read-only and yet has
    // creation, modification and deletion on. Code that decides whether to show a form therefore
    // has to look at lecture_seule as well.
    const Cas cas[] = {
        {"marque", false, true, false, false, {}},
        {"fiches-paie", false, true, false, false, {"primes"}},
        {"transactions-wave", false, true, false, true, {}},
        {"lmd-compositions", false, true, false, true, {}},
        {"lmd-reglements", false, true, true, false, {}},
        {"lmd-inscriptions-pedagogiques", true, true, true, true, {}},
        {"cles-site-public", true, true, false, false, {}},
        {"lmd-decisions-jury",
         true,
         true,
         false,
         false,
         {"resultat", "note_retenue", "points_jury", "motif", "erreur_materielle"}},
        {"lmd-regles-decision", true, true, true, false, {"type_noeud", "ordre", "resultat", "sur_derogation"}},
        {"comptes-comptables", true, true, false, false, {"intitule", "is_active"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const Ressource& r = entree(c.nom);
        EXPECT_EQ(r.creation, c.creation);
        EXPECT_EQ(r.modification, c.modification);
        EXPECT_EQ(r.suppression, c.suppression);
        EXPECT_EQ(r.lecture_seule, c.lecture_seule);
        // For these two entries the list in the table is a blank and is not compared. The
        // std::string matters, since comparing two char pointers would compare addresses and not
        // the names.
        if (c.nom != std::string("marque") && c.nom != std::string("lmd-reglements")) {
            EXPECT_EQ(envoyes_en_modification(r), c.envoyes);
        }
    }
    // The journal entry has no generic form: its own window creates it.
    const Ressource& ecritures = entree("ecritures");
    EXPECT_TRUE(ecritures.champs.isEmpty());
    EXPECT_TRUE(ecritures.creation);
    // With no fields, the generic form would be empty. This name tells which window to open
    // instead, and creation stays on so that the gesture is still offered.
    EXPECT_EQ(ecritures.formulaire_special, "ecriture");
    EXPECT_TRUE(ecritures.lisible_par(QStringList{"compta_resultats"}));
    // Writing does not imply reading: compta_saisie may enter an accounting entry but may not read
    // the list, which needs compta_resultats.
    EXPECT_FALSE(ecritures.lisible_par(QStringList{"compta_saisie"}));
    EXPECT_TRUE(ecritures.modifiable_par(QStringList{"compta_saisie"}));
    EXPECT_FALSE(entree("journaux").modifiable_par(QStringList{"compta_saisie"}));
    // Roles are written by their code and listed by their name, for posts and accounts alike.
    for (const char* nom : {"postes", "comptes"}) {
        // ref_cle is the column that is stored and searched, and ref_libelle the one that is
        // shown. With id in place of code, a role such as compta would no longer be found.
        EXPECT_EQ(entree(nom).champ(u"role")->ref_cle, "code") << nom;
        EXPECT_EQ(entree(nom).champ(u"role")->ref_libelle, "nom") << nom;
    }
    // Template writing waits for revision 50, pay writing for 46.
    for (const char* nom : {"modeles-documents", "images-modeles"}) {
        EXPECT_FALSE(entree(nom).ecriture_servie(49)) << nom;
        EXPECT_TRUE(entree(nom).ecriture_servie(50)) << nom;
        EXPECT_TRUE(entree(nom).ecriture_servie(0)) << nom;
    }
    EXPECT_FALSE(entree("rubriques-paie").ecriture_servie(45));
    EXPECT_TRUE(entree("images-modeles").ordre.isEmpty());
    EXPECT_EQ(entree("transactions-wave").droits_lecture,
              QStringList({"compta_resultats", "compta_saisie", "compta_resultats"}));
}

TEST(Regles, GestesUniversitaires) {
    const Ressource& pages = entree("lmd-pages-composante");
    const Action& publier = *pages.action(u"Publier");
    const Action& retirer = *pages.action(u"Retirer du web");
    // Publishing and withdrawing share one address, and only the boolean in the body tells them
    // apart; swapping the bodies would reverse both buttons.
    EXPECT_EQ(publier.url, retirer.url);
    EXPECT_EQ(publier.corps, (std::vector<std::pair<QString, Json>>{{"publiee", true}}));
    EXPECT_EQ(retirer.corps, (std::vector<std::pair<QString, Json>>{{"publiee", false}}));

    const Ressource& chercheur = entree("lmd-pages-chercheur");
    EXPECT_TRUE(chercheur.action(u"Ouvrir ma page")->sur_la_liste());
    EXPECT_EQ(chercheur.action(u"Soumettre à relecture")->role, "");
    EXPECT_EQ(chercheur.action(u"Renvoyer à l'auteur")->champ, "motif");

    const Action& calculer = *entree("lmd-resultats").action(u"Calculer");
    EXPECT_TRUE(calculer.sur_la_liste());
    // The fields are checked by position: the first must be filled before calculating and the
    // second may be left blank.
    EXPECT_TRUE(calculer.champs[0].requis);
    EXPECT_FALSE(calculer.champs[1].requis);
    EXPECT_EQ(calculer.retour, Paires({{"calcules", "étudiant(s) calculé(s)"}}));
    EXPECT_EQ(entree("lmd-resultats").pdf, "/ressources/lmd-resultats/{id}/releve/");

    const Action& inscrire = *entree("lmd-inscriptions-pedagogiques").action(u"Inscrire à la maquette");
    EXPECT_TRUE(inscrire.sur_la_liste());
    EXPECT_EQ(inscrire.champs[2].type, "refs");
    // The list of references may stay empty, so a person can enrol a group without choosing each
    // item.
    EXPECT_FALSE(inscrire.champs[2].requis);

    const Action& copier = *entree("lmd-reglements").action(u"Copier pour l'université");
    EXPECT_FALSE(copier.sur_la_liste());
    // Copying a regulation requires both of its first two fields, whereas copying a curriculum,
    // just below, requires neither.
    EXPECT_TRUE(copier.champs[0].requis && copier.champs[1].requis);
    const Action& recopier = *entree("lmd-maquettes").action(u"Recopier");
    EXPECT_FALSE(recopier.champs[0].requis || recopier.champs[1].requis);

    const Action& generer = *entree("fiches-paie").action(u"Générer le mois");
    EXPECT_TRUE(generer.sur_la_liste());
    // The created payslips are found in the answer under the key fiches.
    EXPECT_EQ(generer.cle_des_lignes, "fiches");
    EXPECT_TRUE(entree("fiches-paie").action(u"Marquer payée")->permise_a(QStringList{"direction"}));

    // What each person is shown of the university entries.
    QStringList servies;
    // The names are gathered from the catalogue itself, so a new entry beginning with lmd- joins
    // these checks unasked, and in catalogue order.
    for (const Ressource& r : CATALOGUE()) {
        if (r.nom.startsWith("lmd-") || r.nom == "cours-communs" || r.nom == "cles-site-public") {
            servies.append(r.nom);
        }
    }
    // Returns the names that are hidden from someone holding these rights, not those that are
    // shown: it keeps each served name that disponibles left out.
    const auto vus = [&](const QStringList& droits) {
        QStringList caches;
        const QList<const Ressource*> gardees = disponibles(servies, droits);
        for (const QString& nom : servies) {
            if (!gardees.contains(trouver(nom))) {
                caches.append(nom);
            }
        }
        return caches;
    };
    // A new university entry that families may not read must be added to this list, at its place
    // in the catalogue. An entry left readable by mistake shows up as a name missing from the
    // result.
    EXPECT_EQ(vus({"familles"}), QStringList({"lmd-resultats", "lmd-jurys", "lmd-decisions-jury", "cles-site-public"}));
    EXPECT_EQ(vus({"scolarite"}), QStringList({"cles-site-public"}));
    // An empty result means that nothing is hidden: direction can read each of the entries
    // gathered above.
    EXPECT_TRUE(vus({"direction"}).isEmpty());
}
