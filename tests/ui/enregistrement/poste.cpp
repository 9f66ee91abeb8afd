// Saving and deleting from a resource screen over a client whose answers the test writes: the
// request built (method, path, body, queue identifier), the mirror row written at once, the
// sentences of the form and of the banner, the refusal reason, the path segment, the receipt
// numbering from a stored book, the defaults of a creation and the reload a synchronisation
// asks for during a write.
#include "poste.h"

#include "api/recus.h"
#include "socle/valeurs.h"
#include "soutien/acces/ressource.h"
#include "ui/fiche/fiche_classe.h"
#include "ui/fiche/fiche_decrite.h"
#include "ui/kit/modale.h"

#include <QDialog>
#include <QLabel>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

using essai_enregistrement::message_du_formulaire;
using essai_enregistrement::Poste;
using essai_enregistrement::repondre;
using essai_enregistrement::Requete;

namespace {

const QString SANS_RESEAU = QStringLiteral("Sans réseau : gardé sur ce poste, et envoyé au retour de la connexion.");

// The `reseau` signals a screen emitted.
struct Reseau {
    // One pair for each signal, in the order of emission: whether the network answered, then the
    // detail shown with it.
    std::vector<std::pair<bool, QString>> recus;
    // The slot writes through `this`, so the object has to stay where it was built while the
    // screen can emit. Signals sent before it is built are not counted.
    explicit Reseau(ecran::EcranMetier* e) {
        QObject::connect(e, &ecran::EcranMetier::reseau, e,
                         [this](bool en_ligne, const QString& detail) { recus.emplace_back(en_ligne, detail); });
    }
    size_t size() const { return recus.size(); }
    void clear() { recus.clear(); }
};

// Answers every confirmation "yes".
modale::Guichet oui() {
    modale::Guichet g;
    // Returns the accepted code without running the dialog, which would otherwise block the test.
    g.executer = [](QDialog&) { return static_cast<int>(QDialog::Accepted); };
    return g;
}

// The two stamps differ on purpose: c1 has one with microseconds, which must be sent back
// unchanged, and c2 has an empty one, which must be sent as null.
void deux_classes(Poste& p) {
    p.banc.poser(QStringLiteral("classes"),
                 {Json{{"id", "c1"}, {"nom", "6e A"}, {"ecole", "E1"}, {"updated_at", "2026-01-02T03:04:05.123456Z"}},
                  Json{{"id", "c2"}, {"nom", "5e B"}, {"ecole", "E1"}, {"updated_at", ""}}});
}

}  // namespace

TEST(Poste, raison_d_un_refus_et_segment_de_chemin) {
    struct Cas {
        Json corps;
        QString attendu;
    };
    // An error without a body gives the sentence used when the server sends none. It is taken from
    // the class itself, so the cases below do not depend on its wording.
    const ErreurApi sans_corps(400, QStringLiteral("Requête invalide."));
    const QString propre = sans_corps.message();
    // Complaints may be a list, joined by spaces, or a bare string. The dash appears only when
    // there are fields to name, so an empty `champs` leaves the message alone. A body or a
    // `champs` of another type falls back to the error's own sentence instead of failing.
    const std::vector<Cas> cas = {
        {Json{{"message", "Montant refusé."},
              {"champs", {{"montant", {"Trop grand.", "Entier attendu."}}, {"mois", "De 1 à 12."}}}},
         QStringLiteral("Montant refusé. — montant : Trop grand. Entier attendu.; mois : De 1 à 12.")},
        {Json{{"champs", {{"nom", {"Ce champ est obligatoire."}}}}},
         propre + QStringLiteral(" — nom : Ce champ est obligatoire.")},
        {Json{{"message", "Refusé."}, {"champs", Json::object()}}, QStringLiteral("Refusé.")},
        {Json{{"message", ""}, {"champs", "pas un objet"}}, propre},
        {Json::array({"pas", "un", "objet"}), propre},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(ressource::_raison(ErreurApi(400, QStringLiteral("Requête invalide."), c.corps)), c.attendu)
            << json::compact(c.corps);

    // Null, an empty string, zero and false give an empty segment. The rest is percent-encoded as
    // UTF-8: in "50% é" the sign becomes %25, the space %20, and the two bytes of the letter
    // %C3%A9. Letters, digits, hyphen, dot, underscore and tilde stay as they are.
    const std::vector<std::pair<Json, QString>> segments = {
        {Json(), QString()},
        {Json(""), QString()},
        {Json(0), QString()},
        {Json(false), QString()},
        {Json(42), QStringLiteral("42")},
        {Json("a/b?c#d"), QStringLiteral("a%2Fb%3Fc%23d")},
        {Json("50% é"), QStringLiteral("50%25%20%C3%A9")},
        {Json("x-y.z_~9"), QStringLiteral("x-y.z_~9")},
    };
    for (const auto& [valeur, attendu] : segments)
        EXPECT_EQ(ressource::_segment(valeur), attendu) << json::compact(valeur);
}

// No answer is set, so requests fail as they would without a network. The request is still
// recorded, which lets the test compare what was tried with what was queued.
TEST(Poste, creation_et_modifications_hors_ligne) {
    Poste p;
    deux_classes(p);
    auto e = p.ecran(QStringLiteral("classes"));
    Reseau reseau(e.get());

    // A creation: one try, then queued under the new identifier, the row kept locally.
    e->nouveau();
    ASSERT_TRUE(e->formulaire_ouvert());
    essai::acces(e.get())._enregistrer(Json{{"nom", "4e C"}, {"ecole", "E1"}});
    // The save tries the network once before it falls back to the queue.
    ASSERT_EQ(p.requetes.size(), 1u);
    EXPECT_EQ(p.requetes[0].methode, QStringLiteral("POST"));
    EXPECT_TRUE(p.requetes[0].url.endsWith(QStringLiteral("/api/v1/ressources/classes/")));
    const Json envoye = Poste::corps_de(p.requetes[0]);
    const QString id = valeurs::texte_de(envoye, "id");
    // A random UUID, version 4: the third group starts with 4 and the fourth with 8, 9, a or b.
    // The workstation makes it itself, so the row has its final identifier before the server has
    // seen it.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
            .match(id)
            .hasMatch())
        << id.toStdString();
    // The same value goes out as the client reference.
    EXPECT_EQ(valeurs::texte_de(envoye, "reference_client"), id);
    const auto creation = p.file.operation(id);
    ASSERT_TRUE(creation);
    EXPECT_TRUE(creation->creation);
    // The label is the resource's title followed by the row's name, so that a person can recognise
    // the waiting operation.
    EXPECT_EQ(creation->libelle, QStringLiteral("Classes : 4e C"));
    EXPECT_EQ(creation->objet, id);
    const auto locale = p.banc.miroir->lire(QStringLiteral("classes"), id);
    ASSERT_TRUE(locale);
    // Marks the row as waiting to be sent, in contrast to one the server has accepted.
    EXPECT_EQ(valeurs::champ(*locale, "_local"), true);
    EXPECT_FALSE(e->formulaire_ouvert());
    EXPECT_EQ(e->courant, id);
    EXPECT_EQ(e->bandeau->texte(), SANS_RESEAU);
    EXPECT_EQ(e->bandeau->ton, QStringLiteral("alerte"));
    EXPECT_TRUE(essai_ressource::sous_titre(*e).endsWith(QStringLiteral(" · 1 à envoyer")));
    // One save gives one signal, with the network reported as absent.
    ASSERT_EQ(reseau.size(), 1u);
    EXPECT_EQ(reseau.recus[0].first, false);
    EXPECT_EQ(reseau.recus[0].second, QStringLiteral("gardé sur ce poste"));

    // Two changes of one server row: one operation "modif:", its stamp as stored.
    for (const char* nom : {"6e A bis", "6e A ter"}) {
        // Both turns change the same class. The second starts from the row as the first left it in
        // the mirror, already marked as local.
        e->selectionner(QStringLiteral("c1"));
        e->modifier();
        ASSERT_TRUE(e->formulaire_ouvert());
        EXPECT_EQ(e->formulaire_ouvert()->courant, QStringLiteral("c1"));
        essai::acces(e.get())._enregistrer(Json{{"nom", nom}});
    }
    // One creation and two changes: each save made its own try, although the queue keeps a single
    // operation for the two changes.
    ASSERT_EQ(p.requetes.size(), 3u);
    EXPECT_EQ(p.requetes[1].methode, QStringLiteral("PATCH"));
    EXPECT_TRUE(p.requetes[1].url.endsWith(QStringLiteral("/ressources/classes/c1/")));
    // Sent as the stored text, down to the microseconds. A stamp that was parsed and written again
    // could lose digits and no longer match the server's.
    EXPECT_EQ(Poste::corps_de(p.requetes[1])["si_inchange_depuis"], "2026-01-02T03:04:05.123456Z");
    // The creation and the one change. The second change took the place of the first under
    // "modif:c1", so a replay sends the last name alone.
    EXPECT_EQ(p.file.nombre(), 2);
    const auto modif = p.file.operation(QStringLiteral("modif:c1"));
    ASSERT_TRUE(modif);
    EXPECT_EQ(modif->corps["nom"], "6e A ter");
    EXPECT_EQ(modif->libelle, QStringLiteral("Classes : 6e A ter"));
    const Json c1 = p.banc.miroir->lire(QStringLiteral("classes"), QStringLiteral("c1")).value_or(Json());
    EXPECT_EQ(c1["nom"], "6e A ter");
    EXPECT_EQ(c1["ecole"], "E1");  // the stored row under the body
    EXPECT_EQ(c1["_local"], true);

    // An empty stamp sends null; a row gone from the mirror saves as a creation.
    e->selectionner(QStringLiteral("c2"));
    e->modifier();
    essai::acces(e.get())._enregistrer(Json{{"nom", "5e B bis"}});
    // The key is there with a null value: the row has no stamp to compare with.
    EXPECT_TRUE(Poste::corps_de(p.requetes.back())["si_inchange_depuis"].is_null());
    e->selectionner(QStringLiteral("c2"));
    e->modifier();
    // The row disappears between the opening of the form and the save. There is nothing left to
    // change, so the save becomes a creation and takes a new identifier instead of reusing c2.
    p.banc.miroir->retirer(QStringLiteral("classes"), {QStringLiteral("c2")});
    essai::acces(e.get())._enregistrer(Json{{"nom", "5e B ter"}});
    EXPECT_EQ(p.requetes.back().methode, QStringLiteral("POST"));
    EXPECT_NE(valeurs::texte_de(Poste::corps_de(p.requetes.back()), "id"), QStringLiteral("c2"));
}

TEST(Poste, libelles_des_references_de_la_ligne_gardee) {
    Poste p;
    deux_classes(p);
    p.banc.poser(QStringLiteral("eleves"),
                 {Json{{"id", "e1"}, {"nom", "Diallo"}, {"prenom", "Awa"}, {"classe", "c2"}}});
    auto e = p.ecran(QStringLiteral("eleves"));
    // The name comes from the class held in the mirror, which lets a row saved offline be
    // displayed without waiting for the server's version.
    const Json libelles = e->libelles_des_references(Json{{"classe", "c1"}, {"sexe", "F"}});
    EXPECT_EQ(libelles["classe_nom"], "6e A");
    auto paiements = p.banc.ecran(QStringLiteral("encaissements"), &p.client);
    // This label comes without any payment row in the mirror: "mensualite" is a choice of the
    // field, not a reference to another row.
    EXPECT_EQ(paiements->libelles_des_references(Json{{"type_paiement", "mensualite"}})["type_libelle"], "Mensualité");
    // A null or empty value gives no entry at all, so no blank label is written over the row.
    EXPECT_TRUE(paiements->libelles_des_references(Json{{"type_paiement", nullptr}, {"inscription", ""}}).empty());
    // The same reference, on a screen built with false as third argument, has no source for a
    // name. The result is empty, not an error.
    auto sans = p.banc.ecran(QStringLiteral("eleves"), &p.client, false);
    EXPECT_TRUE(sans->libelles_des_references(Json{{"classe", "c1"}}).empty());

    // The pupil changed offline shows its new class's name at once.
    e->selectionner(QStringLiteral("e1"));
    e->modifier();
    essai::acces(e.get())._enregistrer(Json{{"classe", "c1"}});
    // The row was stored with class c2 and without a class name, so this name was added by the
    // save.
    EXPECT_EQ(p.banc.miroir->lire(QStringLiteral("eleves"), QStringLiteral("e1")).value_or(Json())["classe_nom"],
              "6e A");
}

TEST(Poste, refus_et_conflit_dans_le_formulaire_et_la_reponse_sans_ligne) {
    Poste p;
    deux_classes(p);
    auto e = p.ecran(QStringLiteral("classes"));
    Reseau reseau(e.get());
    // Kept to check that a refused save leaves the stored row exactly as it was.
    const Json avant = p.banc.miroir->lire(QStringLiteral("classes"), QStringLiteral("c1")).value_or(Json());
    struct Cas {
        int statut;
        Json corps;
        QString attendu;
    };
    // The last case matters most: a 409 that brings a server row but not the "conflit" code is an
    // ordinary refusal. The form stays open and the mirror is left alone, unlike the conflict
    // further down.
    const std::vector<Cas> refus = {
        {400,
         Json{{"detail", "Invalide."},
              {"message", "Invalide."},
              {"champs", {{"nom", {"Trop long."}}, {"niveau", {"Inconnu."}}}}},
         // The fields are named by the labels the form shows them under.
         QStringLiteral("L'établissement a répondu : Invalide. — Nom : Trop long.; Niveau : Inconnu.")},
        {403,
         Json{{"detail", "Vos droits ne vous permettent pas de modifier « Classes »."},
              {"message", "Vos droits ne vous permettent pas de modifier « Classes »."}},
         QStringLiteral("L'établissement a répondu : Vos droits ne vous permettent pas de modifier « Classes ».")},
        {409, Json{{"detail", "Année close."}, {"message", "Année close."}, {"serveur", {{"id", "c1"}}}},
         QStringLiteral("L'établissement a répondu : Année close.")},
    };
    for (const Cas& c : refus) {
        // The answer refers to the case of this turn. It is replaced at the next one, before the
        // screen sends again.
        p.reponse = [&c](const Requete&) { return repondre(c.statut, c.corps); };
        e->selectionner(QStringLiteral("c1"));
        e->modifier();
        // Put in the state of a form being saved, to check that a refusal gives the button back;
        // otherwise the person could not correct the entry and try again.
        e->formulaire_ouvert()->bouton_enregistrer->setEnabled(false);
        essai::acces(e.get())._enregistrer(Json{{"nom", "Autre"}});
        ASSERT_TRUE(e->formulaire_ouvert()) << c.statut;
        EXPECT_EQ(message_du_formulaire(*e), c.attendu);
        EXPECT_TRUE(e->formulaire_ouvert()->bouton_enregistrer->isEnabled());
        EXPECT_EQ(p.banc.miroir->lire(QStringLiteral("classes"), QStringLiteral("c1")).value_or(Json()), avant);
        // A refusal is final: sending the same body again later would be refused again, so it does
        // not enter the queue.
        EXPECT_EQ(p.file.nombre(), 0);
    }

    // A conflict: the form closes, the server's row replaces the mirror's, said in the banner.
    const Json serveur = {
        {"id", "c1"}, {"nom", "6e A (ailleurs)"}, {"ecole", "E1"}, {"updated_at", "2026-02-01T00:00:00Z"}};
    // The code "conflit" in the answer, and not the status 409 by itself, marks the conflict.
    p.reponse = [&serveur](const Requete&) {
        return repondre(
            409, Json{{"erreur", "conflit"}, {"detail", "Changé."}, {"message", "Changé."}, {"serveur", serveur}});
    };
    // No form is opened here: the one left by the last refusal is still there, on c1.
    essai::acces(e.get())._enregistrer(Json{{"nom", "Autre"}});
    EXPECT_FALSE(e->formulaire_ouvert());
    // The whole row is compared, so nothing of the typed body or of the earlier row may remain in
    // it.
    EXPECT_EQ(p.banc.miroir->lire(QStringLiteral("classes"), QStringLiteral("c1")).value_or(Json()), serveur);
    EXPECT_EQ(e->bandeau->texte(), ressource::CONFLIT);
    EXPECT_EQ(e->bandeau->ton, QStringLiteral("erreur"));
    EXPECT_EQ(e->courant, QStringLiteral("c1"));
    EXPECT_EQ(p.file.nombre(), 0);

    // Accepted without a row in the answer: a server row, not one waiting for the network.
    p.reponse = [](const Requete&) { return repondre(204); };
    // Drops the signals of the refusals and of the conflict, so that the count below concerns this
    // save alone.
    reseau.clear();
    e->nouveau();
    essai::acces(e.get())._enregistrer(Json{{"nom", "3e D"}, {"ecole", "E1"}});
    ASSERT_EQ(reseau.size(), 1u);
    EXPECT_TRUE(reseau.recus[0].first);
    EXPECT_EQ(reseau.recus[0].second, QString());
    EXPECT_EQ(e->bandeau->texte(), QStringLiteral("Enregistré."));
    EXPECT_EQ(e->bandeau->ton, QStringLiteral("info"));
    // The answer gives no row, so the mirror has to keep the body that was sent. It must do so
    // without the local mark, or the row would be shown as still to be sent.
    const auto ligne = p.banc.miroir->lire(QStringLiteral("classes"), e->courant);
    ASSERT_TRUE(ligne);
    EXPECT_EQ((*ligne)["nom"], "3e D");
    EXPECT_FALSE(ligne->contains("_local"));
    for (const Json& l : p.banc.miroir->locaux(QStringLiteral("classes")))
        EXPECT_NE(valeurs::texte_de(l, "id"), e->courant);
    EXPECT_FALSE(essai_ressource::sous_titre(*e).contains(QStringLiteral("à envoyer")));
    EXPECT_EQ(p.file.nombre(), 0);

    // No queue: nothing can be saved.
    e->file = nullptr;
    // With the queue gone a save could be lost, so it is refused in the form before anything is
    // written.
    e->nouveau();
    essai::acces(e.get())._enregistrer(Json{{"nom", "2e E"}});
    EXPECT_EQ(message_du_formulaire(*e), ressource::NI_FILE_NI_MIROIR);
}

TEST(Poste, nouveau_part_du_filtre_parent_et_ouvrir_ouvre_la_ligne) {
    Poste p;
    deux_classes(p);
    auto e = p.ecran(QStringLiteral("eleves"));
    // Set as when the list is opened from a class: a new pupil then starts in that class.
    e->filtre_parent = Json{{"classe", "c1"}};
    e->nouveau();
    ASSERT_TRUE(e->formulaire_ouvert());
    EXPECT_EQ(e->formulaire_ouvert()->defauts, (Json{{"classe", "c1"}}));
    formulaire::FormulaireRessource* premier = e->formulaire_ouvert();
    // The values given by the caller win over the parent filter: the class becomes c2, not c1, and
    // the first name is added.
    e->nouveau({{QStringLiteral("classe"), QStringLiteral("c2")}, {QStringLiteral("prenom"), QStringLiteral("Awa")}});
    EXPECT_TRUE(premier->est_finie());  // the earlier form rejected first
    EXPECT_EQ(e->formulaire_ouvert()->defauts, (Json{{"classe", "c2"}, {"prenom", "Awa"}}));

    auto classes = p.ecran(QStringLiteral("classes"));
    // `_ouvrir` is an instruction and not a field: it opens the form on an existing row, and must
    // not be found among the defaults.
    classes->nouveau({{QStringLiteral("_ouvrir"), QStringLiteral("c2")}});
    ASSERT_TRUE(classes->formulaire_ouvert());
    EXPECT_EQ(classes->formulaire_ouvert()->courant, QStringLiteral("c2"));
    EXPECT_TRUE(classes->formulaire_ouvert()->defauts.empty());
    // When the mirror has no such row, the form opens as a blank creation. An empty current
    // identifier is what tells the two apart.
    classes->nouveau({{QStringLiteral("_ouvrir"), QStringLiteral("absente")}});
    EXPECT_TRUE(classes->formulaire_ouvert()->courant.isEmpty());
    classes->nouveau();
    EXPECT_TRUE(classes->formulaire_ouvert()->defauts.empty());

    // The record window of a class, built from the mirror; its "Modifier" opens the form on the row.
    classes->selectionner(QStringLiteral("c1"));
    classes->ouvrir_fiche();
    // The cast gives null for a record window of another type, so the check below covers both the
    // opening and the kind of window.
    auto* fiche = qobject_cast<fiche_classe::FicheClasse*>(classes->fiche.data());
    ASSERT_TRUE(fiche);
    EXPECT_EQ(fiche->type_fiche, QStringLiteral("classe"));
    EXPECT_EQ(fiche->identifiant, QStringLiteral("c1"));
    EXPECT_EQ(fiche->nom->text(), QStringLiteral("6e A"));
    EXPECT_GE(fiche->onglets->count(), 3);
    EXPECT_TRUE(fiche->bandeau->isHidden());
    // The signal is emitted as the window's button would do. The resource is the one this screen
    // shows, so the screen opens its own form.
    Q_EMIT fiche->modifier(QStringLiteral("classes"), QStringLiteral("c1"));
    ASSERT_TRUE(classes->formulaire_ouvert());
    EXPECT_EQ(classes->formulaire_ouvert()->courant, QStringLiteral("c1"));
    std::vector<std::pair<QString, QVariantMap>> ouvrir;
    QObject::connect(classes.get(), &ressource::EcranRessource::ouvrir_ressource, classes.get(),
                     [&ouvrir](const QString& nom, const QVariantMap& defauts) { ouvrir.emplace_back(nom, defauts); });
    // A row of another resource cannot be edited here. The screen passes the request on, with the
    // identifier under `_ouvrir`, the same key that nouveau() reads on the screen that receives
    // it.
    Q_EMIT fiche->modifier(QStringLiteral("eleves"), QStringLiteral("e9"));
    ASSERT_EQ(ouvrir.size(), 1u);
    EXPECT_EQ(ouvrir[0].first, QStringLiteral("eleves"));
    EXPECT_EQ(ouvrir[0].second.value(QStringLiteral("_ouvrir")).toString(), QStringLiteral("e9"));
    // A linked record keeps the first one under it; only the held one clears the reference.
    Q_EMIT fiche->ouvrir_fiche(QStringLiteral("enseignant"), QStringLiteral("t1"));
    auto* liee = qobject_cast<fiche_decrite::FicheDecrite*>(classes->fiche.data());
    // The linked window must be a new one, with the class window still open beneath it.
    ASSERT_TRUE(liee && liee != static_cast<QWidget*>(fiche));
    EXPECT_FALSE(fiche->est_finie());
    EXPECT_EQ(liee->type_fiche, QStringLiteral("enseignant"));
    EXPECT_EQ(liee->identifiant, QStringLiteral("t1"));
    fiche->reject();
    // The screen now holds the linked window. Closing the older one must not clear that reference,
    // or the window in view would be lost to the screen.
    EXPECT_EQ(classes->fiche.data(), liee);
    liee->reject();
    EXPECT_EQ(classes->fiche.data(), nullptr);
}

TEST(Poste, suppressions_hors_ligne_jamais_envoyee_et_segment) {
    modale::GuichetTemporaire g(oui());
    Poste p;
    // The first identifier contains a slash, a question mark and a hash, which would cut the path
    // or start a query if written in it as they are.
    p.banc.poser(QStringLiteral("classes"), {Json{{"id", "a/b?c#d"}, {"nom", "6e A"}, {"ecole", "E1"}},
                                             Json{{"id", "c2"}, {"nom", "5e B"}, {"ecole", "E1"}},
                                             Json{{"id", "c3"}, {"nom", "4e C"}, {"ecole", "E1"}}});
    auto e = p.ecran(QStringLiteral("classes"));
    Reseau reseau(e.get());
    e->tableau->selectAll();
    ASSERT_EQ(e->courants.size(), 3);
    e->supprimer();
    // Only the first one tried the network; three operations, each under its own identifier.
    ASSERT_EQ(p.requetes.size(), 1u);
    EXPECT_EQ(p.requetes[0].methode, QStringLiteral("DELETE"));
    // The first failure shows that the network is gone. The two other deletions are queued without
    // a try, so the person does not wait for three failures.
    EXPECT_EQ(p.file.nombre(), 3);
    QStringList identifiants;
    for (const attente::Operation& o : p.file.file()) {
        identifiants << o.identifiant;
        EXPECT_EQ(o.libelle, QStringLiteral("Classes : suppression"));
        // The operation keeps the identifier as stored and its path carries the encoded form, so
        // the two can be checked against each other.
        EXPECT_EQ(o.url,
                  QStringLiteral("/ressources/classes/") + ressource::_segment(json::utf8(o.objet)) + QLatin1Char('/'));
    }
    // Sorted, because this check is about the identifiers and not about their order in the queue.
    identifiants.sort();
    EXPECT_EQ(identifiants,
              (QStringList{QStringLiteral("suppr:a/b?c#d"), QStringLiteral("suppr:c2"), QStringLiteral("suppr:c3")}));
    EXPECT_EQ(e->bandeau->texte(), QStringLiteral("Sans réseau : 3 suppressions gardées sur ce poste."));
    EXPECT_EQ(e->bandeau->ton, QStringLiteral("alerte"));
    // The rows leave the mirror at once, although the server has not yet heard of the deletions.
    EXPECT_EQ(p.banc.miroir->compter(QStringLiteral("classes")), 0);
    EXPECT_TRUE(e->courants.isEmpty());
    // One signal for the whole gesture, not one for each row.
    ASSERT_EQ(reseau.size(), 1u);
    EXPECT_FALSE(reseau.recus[0].first);

    // Online now: the identifier stands percent-encoded in the path only.
    p.file.vider();
    p.banc.poser(QStringLiteral("classes"), {Json{{"id", "a/b?c#d"}, {"nom", "6e A"}, {"ecole", "E1"}}});
    p.reponse = [](const Requete&) { return repondre(204); };
    e->recharger();
    e->selectionner(QStringLiteral("a/b?c#d"));
    e->supprimer();
    // The offline try and this one. The two deletions that were only queued have left no trace
    // here.
    ASSERT_EQ(p.requetes.size(), 2u);
    EXPECT_TRUE(p.requetes[1].url.endsWith(QStringLiteral("/ressources/classes/a%2Fb%3Fc%23d/")))
        << p.requetes[1].url.toStdString();
    EXPECT_EQ(e->bandeau->texte(), QStringLiteral("1 ligne supprimée."));

    // A row created offline and deleted: nothing goes, nothing waits.
    p.reponse = nullptr;
    e->nouveau();
    essai::acces(e.get())._enregistrer(Json{{"nom", "2nde A"}, {"ecole", "E1"}});
    // The creation is waiting in the queue under this identifier. The server does not know the
    // row, which is what the deletion has to take into account.
    const QString nee = e->courant;
    ASSERT_EQ(p.file.nombre(), 1);
    const size_t avant = p.requetes.size();
    reseau.clear();
    e->selectionner(nee);
    e->supprimer();
    // The waiting creation is taken out of the queue instead of being followed by a deletion:
    // sending both would be work for nothing, and a deletion alone would name a row the server
    // does not have.
    EXPECT_EQ(p.requetes.size(), avant);
    EXPECT_EQ(p.file.nombre(), 0);
    EXPECT_EQ(e->bandeau->texte(), QStringLiteral("1 ligne supprimée."));
    EXPECT_FALSE(p.banc.miroir->lire(QStringLiteral("classes"), nee));
    ASSERT_EQ(reseau.size(), 1u);
    // The network is reported as present although no request was made: nothing was held back by
    // this deletion.
    EXPECT_TRUE(reseau.recus[0].first);

    // Cancelled: nothing.
    p.banc.poser(QStringLiteral("classes"), {Json{{"id", "c4"}, {"nom", "1re A"}, {"ecole", "E1"}}});
    e->recharger();
    e->selectionner(QStringLiteral("c4"));
    modale::Guichet non;
    non.executer = [](QDialog&) { return static_cast<int>(QDialog::Rejected); };
    // Takes the place of the accepting answer set at the start of the test until the end of the
    // block.
    modale::GuichetTemporaire g2(non);
    e->supprimer();
    EXPECT_EQ(p.file.nombre(), 0);
    EXPECT_TRUE(p.banc.miroir->lire(QStringLiteral("classes"), QStringLiteral("c4")));
}

TEST(Poste, numeros_de_recu_d_un_carnet_garde_sur_le_poste) {
    Poste p;
    const QString dossier = p.banc.miroir->dossier();
    // The last number used is 4, so the next receipt is 00005. With a book already stored, numbers
    // can be given without asking the server.
    recus::enregistrer(recus::Carnet{QStringLiteral("k1"), QStringLiteral("03"), QStringLiteral("LSD"),
                                     QStringLiteral("E1"), QStringLiteral("Poste"), 4},
                       dossier);
    // The school is written under `ecole_id` in these rows. The first enrolment names it directly;
    // the second has only a class, so its school is found by going through c1.
    p.banc.poser(QStringLiteral("classes"), {Json{{"id", "c1"}, {"nom", "6e A"}, {"ecole_id", "E1"}}});
    p.banc.poser(QStringLiteral("inscriptions"),
                 {Json{{"id", "i1"}, {"ecole_id", "E1"}}, Json{{"id", "i2"}, {"classe", "c1"}}});
    auto e = p.ecran(QStringLiteral("encaissements"));
    // Reads the book again from disk at each call, so it sees what a save has stored and not a
    // copy in memory. It needs the E1 book written above.
    const auto compteur = [&] { return recus::charger(dossier, QStringLiteral("E1"))->dernier; };
    struct Cas {
        Json corps;
        QString refus;  // empty: numbered
        QString numero;
    };
    // The two refusals come first and must leave the counter at 4. The year may be a number or a
    // text made of digits: 2025 and "2025" give the same prefix, while "20x5" is refused before a
    // number is taken.
    const std::vector<Cas> cas = {
        {Json{{"inscription", "absente"}, {"annee", 2025}}, ressource::CHOISIR_L_ECOLE, {}},
        {Json{{"inscription", "i1"}, {"annee", "20x5"}}, ressource::ANNEE_ILLISIBLE, {}},
        {Json{{"inscription", "i1"}, {"annee", 2025}}, {}, QStringLiteral("REC-LSD-2025-P03-00005")},
        {Json{{"inscription", "i2"}, {"annee", "2025"}}, {}, QStringLiteral("REC-LSD-2025-P03-00006")},
    };
    for (const Cas& c : cas) {
        const long long avant = compteur();
        // Opened anew each time: a refused case leaves its form open, and nouveau() closes that
        // one first.
        e->nouveau();
        Json corps = c.corps;
        corps["type_paiement"] = "mensualite";
        corps["montant"] = 15000;
        essai::acces(e.get())._enregistrer(corps);
        if (!c.refus.isEmpty()) {
            EXPECT_EQ(message_du_formulaire(*e), c.refus);
            EXPECT_EQ(compteur(), avant);
            continue;
        }
        EXPECT_FALSE(e->formulaire_ouvert());
        // Exactly one number is used for each payment, and it is stored even though the payment
        // itself is still waiting. Otherwise the next one could receive the same number.
        EXPECT_EQ(compteur(), avant + 1);
        const auto operation = p.file.operation(e->courant);
        ASSERT_TRUE(operation);
        // The number is fixed in the queued body, so the receipt keeps it when the payment is sent
        // later.
        EXPECT_EQ(operation->corps["numero_recu"], c.numero.toStdString());
        EXPECT_TRUE(p.requetes.back().url.endsWith(QStringLiteral("/api/v1/encaissements/")));
        const Json ligne = p.banc.miroir->lire(QStringLiteral("encaissements"), e->courant).value_or(Json());
        EXPECT_EQ(ligne["type_libelle"], "Mensualité");
    }
    // Without `annee`, the year of today.
    e->nouveau();
    essai::acces(e.get())._enregistrer(Json{{"inscription", "i1"}});
    const auto sans_annee = p.file.operation(e->courant);
    ASSERT_TRUE(sans_annee);
    // The third payment numbered by this book, after 00005 and 00006. The digits go on from one
    // year to another, since the year is only a part of the prefix.
    EXPECT_EQ(sans_annee->corps["numero_recu"],
              (QStringLiteral("REC-LSD-") + QString::number(QDate::currentDate().year()) + QStringLiteral("-P03-00007"))
                  .toStdString());
    // A viewed school without a book of its own: none is opened offline, nothing consumed.
    p.client.ecole = QStringLiteral("E2");
    e->nouveau();
    essai::acces(e.get())._enregistrer(Json{{"inscription", "i1"}, {"annee", 2025}});
    // The viewed school decides, even though the enrolment belongs to E1, whose book could have
    // given a number. Opening a new book needs the server, so the save stops here.
    EXPECT_EQ(message_du_formulaire(*e), ressource::CARNET_HORS_LIGNE);
    // Started at 4, plus the three payments accepted above.
    EXPECT_EQ(compteur(), 7);
}

TEST(Poste, une_synchro_finie_pendant_l_enregistrement_attend_la_fin_du_geste) {
    Poste p;
    deux_classes(p);
    auto e = p.ecran(QStringLiteral("classes"));
    // With no save in progress, the screen agrees to be reloaded at once.
    EXPECT_TRUE(e->relire_apres_synchro());
    // Set to values the test does not expect, so that a callback that did not run would make the
    // checks below fail.
    bool relire_pendant = true;
    int lectures_pendant = -1;
    // Runs inside the request, while the screen waits for its answer: the one moment when a
    // synchronisation could reload the list under a save.
    p.reponse = [&](const Requete&) {
        // What the workspace does when a synchronisation ends now.
        relire_pendant = e->relire_apres_synchro();
        if (relire_pendant)
            e->recharger();
        else
            e->invalider();
        // Noted before the answer is given, to separate a reload made during the wait from the one
        // made afterwards.
        lectures_pendant = e->lectures.lister;
        return repondre(400, Json{{"detail", "Non."}, {"message", "Non."}});
    };
    e->nouveau();
    // Taken once the form is open, so that readings made by its opening are not counted as a
    // reload.
    const int avant = e->lectures.lister;
    // Goes through enregistrer() and not the inner call used by the other tests, because the
    // deferred reload belongs to the whole gesture.
    e->enregistrer(Json{{"nom", "4e C"}, {"ecole", "E1"}});
    EXPECT_FALSE(relire_pendant);
    EXPECT_EQ(lectures_pendant, avant);    // nothing reloaded under the waiting write
    EXPECT_GT(e->lectures.lister, avant);  // reloaded at the end of the gesture
    // The list is filled again after having been marked out of date, and this holds even though
    // the save was refused.
    EXPECT_TRUE(e->servi.has_value());
    EXPECT_TRUE(e->formulaire_ouvert());  // the refusal stays in the form
    EXPECT_EQ(message_du_formulaire(*e), QStringLiteral("L'établissement a répondu : Non."));
    // The gesture is over, so later synchronisations may reload the screen directly again.
    EXPECT_TRUE(e->relire_apres_synchro());
}
