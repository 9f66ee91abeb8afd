// Writing from the resource screens against mirevo-instance: receipt numbers online then
// offline and the replay, the school a payment needs, the change stamp and the conflict, the
// refusals said in the form, the writing rights per account, deletions refused midway, the
// display fields and head counts the instance computes again after a change, seen by another
// workstation after its synchronisation. With MIREVO_CAPTURE_PAIEMENTS set, the payments screen
// after an offline payment is saved there as a picture.
#include "ui/ressource/banc.h"

#include "api/client.h"
#include "api/enseignant.h"
#include "api/recus.h"
#include "reglages.h"
#include "socle/valeurs.h"
#include "soutien/acces/ressource.h"
#include "soutien/instance_demo.h"
#include "stockage/attente.h"
#include "synchro/synchro.h"
#include "ui/kit/modale.h"
#include "ui/kit/theme.h"
#include "ui/ressource/formulaire.h"

#include <QApplication>
#include <QBuffer>
#include <QColor>
#include <QDialog>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

#include <memory>

using essai_ressource::Banc;
using soutien::InstanceDemo;

namespace {

// The resources pulled into a workstation's mirror. The tests read schools, years, classes,
// pupils, enrolments, payments and absences back from it, so a test that reads another resource
// from a pulled mirror needs its name added here.
const QStringList TIREES = {QStringLiteral("ecoles"),       QStringLiteral("annees-scolaires"),
                            QStringLiteral("classes"),      QStringLiteral("eleves"),
                            QStringLiteral("inscriptions"), QStringLiteral("encaissements"),
                            QStringLiteral("absences")};

// Built at the first call and shared by the tests of this process, so rows changed by one test
// stay changed for the next. This is why the tests derive expected names and counts from what they
// read first instead of writing them down.
InstanceDemo& demo() {
    static InstanceDemo instance;
    return instance;
}

// One workstation signed in: its client, its mirror pulled from the instance, its queue.
struct Poste {
    // Declared first, hence destroyed last: the queue is opened in this bench's folder and must go
    // before it does.
    Banc banc;
    std::unique_ptr<api::client::ClientApi> client;
    api::enseignant::Compte compte;
    std::unique_ptr<attente::FileDattente> file;

    // An empty identifier or password falls back to the demo account's own. With `tire` false
    // nothing is pulled, and the test puts the rows it needs in the mirror itself.
    explicit Poste(const QString& identifiant = {}, const QString& mot_de_passe = {}, bool tire = true) {
        InstanceDemo& instance = demo();
        client = std::make_unique<api::client::ClientApi>(instance.racine_api());
        client->connecter(identifiant.isEmpty() ? instance.identifiant() : identifiant,
                          mot_de_passe.isEmpty() ? instance.mot_de_passe() : mot_de_passe);
        // Read after signing in, because the answer describes the account that holds the tokens.
        // Its rights go to the screens and its first school to ecole().
        compte = api::enseignant::Compte::depuis(client->get(QStringLiteral("/moi/")));
        file = std::make_unique<attente::FileDattente>(banc.dossier.chemin(), essai_ressource::COMPTE);
        if (tire) tirer();
    }
    void tirer() { synchro::tirer(*client, *banc.miroir, TIREES); }
    // The queue and the rights are set before the screen is shown and loaded, so that its buttons
    // and its waiting count start from them. The screen receives bare pointers to the client and
    // the queue, so the workstation must outlive it. Showing it matters too: Qt reports a button
    // as visible only once its window is shown.
    std::unique_ptr<ressource::EcranRessource> ecran(const QString& nom) {
        auto e = banc.ecran(nom, client.get());
        e->file = file.get();
        e->droits = compte.droits;
        e->show();
        e->charger();
        return e;
    }
    // An account without a school gives a default entry here instead of an access out of range.
    QString ecole() const { return compte.ecoles.value(0).id; }
};

// Empty when no form is open or when the form has no banner, so a comparison with an expected
// sentence fails cleanly instead of following a null pointer.
QString message_du_formulaire(const ressource::EcranRessource& e) {
    const formulaire::FormulaireRessource* f = e.formulaire_ouvert();
    return f && f->bandeau ? f->bandeau->texte() : QString();
}

// Answers a dialog as accepted without running it. Without this a deletion would wait for a click
// that no one makes. It takes effect while a GuichetTemporaire holds it.
modale::Guichet oui() {
    modale::Guichet g;
    g.executer = [](QDialog&) { return static_cast<int>(QDialog::Accepted); };
    return g;
}

// A class of this year that has pupils: the class of the school's first pupil, from the mirror.
Json classe_avec_eleves(Poste& p) {
    // Pupils without a class are skipped. The result is a null value when no pupil has one or when
    // the mirror lacks that class, which is why callers check is_object() before reading any
    // field.
    for (const Json& e : p.banc.miroir->lister(QStringLiteral("eleves"), p.ecole())) {
        const QString classe = valeurs::texte_de(e, "classe");
        if (!classe.isEmpty()) return p.banc.miroir->lire(QStringLiteral("classes"), classe).value_or(Json());
    }
    return Json();
}

// The enrolments of the school's open year.
std::vector<Json> inscriptions_de_l_annee(Poste& p) {
    // The first year marked active decides, and its identifier filters the enrolments. Without an
    // active year the list is empty, and the caller's size check stops the test.
    for (const Json& a : p.banc.miroir->lister(QStringLiteral("annees-scolaires"), p.ecole()))
        if (valeurs::champ(a, "est_active") == true)
            return p.banc.miroir->lister(QStringLiteral("inscriptions"), p.ecole(), Json{{"annee_scolaire", a["id"]}});
    return {};
}

}  // namespace

// One book numbers three payments in a row: 00001 online, 00002 offline, 00003 after a refusal
// that must not use up a number. The steps depend on each other, since each one expects the
// counter where the previous one left it.
TEST(Instance, recus_en_ligne_puis_hors_ligne_et_rejeu) {
    InstanceDemo& instance = demo();
    Poste p;
    const QString ecole = p.ecole();
    // The client looks at one school for the first two payments. This is cleared further down to
    // reach the case where the school has to come from the enrolment.
    p.client->ecole = ecole;
    const std::vector<Json> inscriptions = inscriptions_de_l_annee(p);
    // The online payment takes the first enrolment and the offline one the second.
    ASSERT_GE(inscriptions.size(), 2u);
    const Json ecole_ligne = p.banc.miroir->lire(QStringLiteral("ecoles"), ecole).value_or(Json());
    const QString sigle = valeurs::texte_de(ecole_ligne, "sigle");
    // The school's short name is part of the receipt number, so an empty one would make the
    // expected prefix meaningless.
    ASSERT_FALSE(sigle.isEmpty());
    auto e = p.ecran(QStringLiteral("encaissements"));
    ASSERT_TRUE(e->bouton_nouveau->isVisible());
    const int annee = QDate::currentDate().year();
    // The body carries no receipt number: the save has to add it. Its year is the one used in the
    // expected prefix below, so the two cannot disagree.
    const auto versement = [&](const Json& inscription) {
        return Json{{"inscription", inscription["id"]},
                    {"type_paiement", "mensualite"},
                    {"montant", 15000},
                    {"mois", 3},
                    {"annee", annee},
                    {"mode_paiement", "especes"}};
    };

    // Online: the school's book is opened, the first number taken, the server's row kept.
    e->nouveau();
    essai::acces(e.get())._enregistrer(versement(inscriptions[0]));
    ASSERT_FALSE(e->formulaire_ouvert()) << message_du_formulaire(*e).toStdString();
    // The book is stored in the mirror's folder, by school. Reading it back from there shows that
    // the save wrote it to disk, and gives the workstation code needed to build the expected
    // number.
    const auto carnet = recus::charger(p.banc.miroir->dossier(), ecole);
    ASSERT_TRUE(carnet && carnet->ouvert());
    // With the short name LSD, the year 2025 and the code 03 this gives "REC-LSD-2025-P03-", to
    // which five digits are added.
    const QString debut = QStringLiteral("REC-") + sigle + QLatin1Char('-') + QString::number(annee) +
                          QStringLiteral("-P") + carnet->code + QLatin1Char('-');
    // After a save the screen's current row is the one just written, which is how the test learns
    // an identifier it did not choose.
    const QString premier = e->courant;
    const Json servie = p.banc.miroir->lire(QStringLiteral("encaissements"), premier).value_or(Json());
    EXPECT_EQ(valeurs::texte_de(servie, "numero_recu"), debut + QStringLiteral("00001"));
    // The mark `_local` belongs to rows still waiting to be sent. Its absence shows that the
    // mirror holds the server's row and not a local copy.
    EXPECT_FALSE(servie.contains("_local"));
    EXPECT_EQ(e->bandeau->texte(), QStringLiteral("Enregistré."));
    EXPECT_EQ(p.file->nombre(), 0);

    // Offline: the next number, queued under the new identifier, kept locally.
    api::client::ClientApi hors(QStringLiteral("http://127.0.0.1:1/api/v1"),
                                api::client::Jetons(QStringLiteral("a"), QStringLiteral("r")));
    hors.ecole = ecole;
    // `hors` is declared after the screen and is destroyed before it, so the screen gets the
    // workstation's own client back further down and does not keep a pointer to it.
    e->client = &hors;
    e->nouveau();
    essai::acces(e.get())._enregistrer(versement(inscriptions[1]));
    ASSERT_FALSE(e->formulaire_ouvert()) << message_du_formulaire(*e).toStdString();
    const QString second = e->courant;
    // A queued creation is filed under the identifier of its row, so the screen's current row
    // finds it directly.
    const auto operation = p.file->operation(second);
    ASSERT_TRUE(operation);
    EXPECT_EQ(operation->methode, QStringLiteral("POST"));
    // Payments have a path of their own for creation. The other resources are posted under
    // /ressources/, where payments are read back below.
    EXPECT_EQ(operation->url, QStringLiteral("/encaissements/"));
    EXPECT_EQ(valeurs::texte_de(operation->corps, "numero_recu"), debut + QStringLiteral("00002"));
    EXPECT_TRUE(essai_ressource::sous_titre(*e).endsWith(QStringLiteral(" · 1 à envoyer")))
        << essai_ressource::sous_titre(*e).toStdString();
    EXPECT_EQ(e->bandeau->texte(),
              QStringLiteral("Sans réseau : gardé sur ce poste, et envoyé au retour de la connexion."));
    EXPECT_EQ(e->courant, second);
    if (const QString capture = qEnvironmentVariable("MIREVO_CAPTURE_PAIEMENTS"); !capture.isEmpty()) {
        e->resize(1280, 800);
        // Lets Qt lay out the new size before the picture is taken; otherwise it could show the
        // widgets at their earlier places.
        QCoreApplication::processEvents();
        EXPECT_TRUE(e->grab().save(capture));
    }

    // The replay sends it once; the server keeps the workstation's number.
    const synchro::Rapport rapport = synchro::rejouer(*p.client, *p.file, p.banc.miroir.get());
    EXPECT_EQ(rapport.envoyees, 1);
    EXPECT_EQ(p.file->nombre(), 0);
    // A second replay finds an empty queue, so the payment cannot be posted twice.
    EXPECT_EQ(synchro::rejouer(*p.client, *p.file, p.banc.miroir.get()).envoyees, 0);
    // Asked of the instance under the identifier made on the workstation: a 200 shows that the
    // server kept this identifier as well as the number.
    const auto lue = instance.appeler(QStringLiteral("GET"),
                                      QStringLiteral("/ressources/encaissements/") + second + QLatin1Char('/'), nullptr,
                                      instance.jeton());
    ASSERT_EQ(lue.statut, 200);
    EXPECT_EQ(lue.json["numero_recu"], (debut + QStringLiteral("00002")).toStdString());
    // The row has been exchanged for the server's, so none is left marked as local.
    EXPECT_TRUE(p.banc.miroir->locaux(QStringLiteral("encaissements")).empty());

    // The whole scope and an enrolment the mirror lacks: the person chooses the school.
    e->client = p.client.get();
    p.client->ecole.clear();
    // Stands at 2 here, after one online and one offline payment; the replay takes no number. The
    // refusal below must leave it at 2, which is what makes the next receipt 00003 and not 00004.
    const long long avant = recus::charger(p.banc.miroir->dossier(), ecole)->dernier;
    e->nouveau();
    essai::acces(e.get())._enregistrer(versement(Json{{"id", "inscription-absente"}}));
    EXPECT_EQ(message_du_formulaire(*e), ressource::CHOISIR_L_ECOLE);
    EXPECT_EQ(recus::charger(p.banc.miroir->dossier(), ecole)->dernier, avant);
    // With the enrolment held, its school's book numbers it.
    essai::acces(e.get())._enregistrer(versement(inscriptions[0]));
    EXPECT_FALSE(e->formulaire_ouvert()) << message_du_formulaire(*e).toStdString();
    // The refusal left the form open, so the second save went through that same form without a
    // call to nouveau(). With no school set on the client, the book was found through the
    // enrolment held in the mirror.
    EXPECT_EQ(valeurs::texte_de(p.banc.miroir->lire(QStringLiteral("encaissements"), e->courant).value_or(Json()),
                                "numero_recu"),
              debut + QStringLiteral("00003"));
}

// The steps share one class, and their order counts: the conflict refreshes its row in the mirror,
// and the save that follows succeeds because it starts from that fresh stamp.
TEST(Instance, changement_conflit_refus_et_droits_d_ecriture) {
    InstanceDemo& instance = demo();
    Poste p;
    p.client->ecole = p.ecole();
    auto e = p.ecran(QStringLiteral("classes"));
    const Json classe = classe_avec_eleves(p);
    ASSERT_TRUE(classe.is_object());
    const QString id = valeurs::texte_de(classe, "id");
    const QString chemin = QStringLiteral("/ressources/classes/") + id + QLatin1Char('/');

    // Changed elsewhere meanwhile: the conflict, the server's version in the mirror.
    e->selectionner(id);
    e->modifier();
    ASSERT_TRUE(e->formulaire_ouvert());
    // Made straight on the instance, behind the workstation's back. The form is already open on
    // the older row, so the stamp it will send no longer matches the server's.
    const auto ailleurs =
        instance.appeler(QStringLiteral("PATCH"), chemin, Json{{"salle", "Salle 99"}}, instance.jeton());
    ASSERT_EQ(ailleurs.statut, 200);
    essai::acces(e.get())._enregistrer(Json{{"salle", "Salle 12"}});
    EXPECT_FALSE(e->formulaire_ouvert());
    EXPECT_EQ(e->bandeau->texte(), ressource::CONFLIT);
    const Json miroir = p.banc.miroir->lire(QStringLiteral("classes"), id).value_or(Json());
    // The server's room stays and the typed "Salle 12" is given up. The new stamp has to come with
    // the row, or the next attempt would meet the same conflict again.
    EXPECT_EQ(miroir["salle"], "Salle 99");
    EXPECT_EQ(miroir["updated_at"], ailleurs.json["updated_at"]);
    // A conflict is an answer from the server, not a lost network, so nothing waits to be
    // replayed.
    EXPECT_EQ(p.file->nombre(), 0);
    // Again from the fresh version: taken.
    e->selectionner(id);
    e->modifier();
    essai::acces(e.get())._enregistrer(Json{{"salle", "Salle 12"}});
    EXPECT_EQ(e->bandeau->texte(), QStringLiteral("Enregistré."));
    EXPECT_EQ(p.banc.miroir->lire(QStringLiteral("classes"), id).value_or(Json())["salle"], "Salle 12");

    // A 400 stays in the form: the server's sentence, then its fields in its own order.
    const auto refus = instance.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/classes/"),
                                        Json{{"ecole", p.ecole().toStdString()}}, instance.jeton());
    // Asking the instance directly gives its own wording, from which the expected sentence is
    // built. The empty body saved through the form must draw the same refusal.
    ASSERT_EQ(refus.statut, 400);
    QStringList parties;
    // A field may carry several complaints: they are joined by a space, and the fields by a
    // semicolon. A field for which the form has no label keeps its raw key.
    for (const auto& [cle, plaintes] : refus.json["champs"].items()) {
        QStringList textes;
        for (const Json& t : plaintes) textes << QString::fromStdString(t.get<std::string>());
        // Named by the label the form shows the field under.
        const QString libelle = ressource::_libelles_des_champs(e->ressource).value(QString::fromStdString(cle));
        parties << (libelle.isEmpty() ? QString::fromStdString(cle) : libelle) + QStringLiteral(" : ") +
                       textes.join(QLatin1Char(' '));
    }
    // With fewer than two fields, neither the separator nor the order would be put to the test.
    ASSERT_GE(parties.size(), 2);
    e->nouveau();
    essai::acces(e.get())._enregistrer(Json::object());
    EXPECT_EQ(message_du_formulaire(*e), QStringLiteral("L'établissement a répondu : ") +
                                             QString::fromStdString(refus.json["message"].get<std::string>()) +
                                             QStringLiteral(" — ") + parties.join(QStringLiteral("; ")));
    EXPECT_EQ(p.file->nombre(), 0);

    // Writing rights: an account that may not write the classes is refused on every verb.
    instance.creer_compte(
        Json{{"identifiant", "essai-compta"}, {"mot_de_passe", "m0t-de-passe"}, {"droits", {"compta_saisie"}}});
    const auto jeton = instance.appeler(QStringLiteral("POST"), QStringLiteral("/auth/token/"),
                                        Json{{"username", "essai-compta"}, {"password", "m0t-de-passe"}});
    // Requests made with this token carry the rights of the new account, while instance.jeton()
    // keeps those of the demo account.
    const QString compta = QString::fromStdString(jeton.json.value("access", ""));
    const std::string phrase = "Vos droits ne vous permettent pas de modifier « Classes ».";
    for (const auto& [methode, adresse] :
         std::vector<std::pair<QString, QString>>{{QStringLiteral("POST"), QStringLiteral("/ressources/classes/")},
                                                  {QStringLiteral("PATCH"), chemin},
                                                  {QStringLiteral("DELETE"), chemin}}) {
        // The change and the deletion aim at a class that exists, so the 403 comes from the rights
        // and not from a missing row. The sentence is expected under both keys of the answer.
        const auto r = instance.appeler(methode, adresse, Json{{"nom", "Essai"}}, compta);
        EXPECT_EQ(r.statut, 403) << methode.toStdString();
        EXPECT_EQ(r.json.value("detail", ""), phrase);
        EXPECT_EQ(r.json.value("message", ""), phrase);
    }
    // What its rights allow still goes.
    EXPECT_EQ(
        instance.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/encaissements/"), Json::object(), compta)
            .statut,
        400);
    // Through the screen, the 403 stays in the form too.
    Poste comptable(QStringLiteral("essai-compta"), QStringLiteral("m0t-de-passe"), false);
    // This workstation pulled nothing, so it is handed the class as it was read at the start. That
    // row's stamp has since gone out of date, and a 403 instead of a conflict shows that the
    // rights are checked first.
    comptable.banc.poser(QStringLiteral("classes"), {classe});
    auto c = comptable.ecran(QStringLiteral("classes"));
    // Without the right to write, the button stays hidden. The form is therefore opened through
    // the test access, to reach the server's refusal behind it.
    EXPECT_FALSE(c->bouton_modifier->isVisible());
    essai::acces(c.get())._ouvrir_formulaire(classe);
    essai::acces(c.get())._enregistrer(Json{{"salle", "Salle 1"}});
    EXPECT_EQ(message_du_formulaire(*c),
              QStringLiteral("L'établissement a répondu : ") + QString::fromStdString(phrase));
    EXPECT_EQ(comptable.file->nombre(), 0);
}

// Three classes are deleted in one gesture: an empty one, one with pupils, another empty one. The
// first goes, the second is refused with a 409, and the third must not be tried.
TEST(Instance, suppressions_arretees_au_premier_refus) {
    modale::GuichetTemporaire g(oui());
    InstanceDemo& instance = demo();
    Poste p;
    const Json pleine = classe_avec_eleves(p);
    ASSERT_TRUE(pleine.is_object());
    // Two classes without pupils, made from the full one.
    QStringList vides;
    for (const char* nom : {"Essai vide 1", "Essai vide 2"}) {
        Json corps = pleine;
        // The identifier, the stamp, the head count and the client reference belong to the full
        // class. Left in place, they would tie the copy to it.
        for (const char* cle : {"id", "updated_at", "effectif", "reference_client"}) corps.erase(cle);
        corps["nom"] = nom;
        const auto r =
            instance.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/classes/"), corps, instance.jeton());
        ASSERT_EQ(r.statut, 201) << r.corps.toStdString();
        vides << valeurs::texte_de(r.json, "id");
    }
    // The two classes were made on the instance, so the mirror has to be pulled again before the
    // screen is built from it.
    p.tirer();
    auto e = p.ecran(QStringLiteral("classes"));
    const QString id_pleine = valeurs::texte_de(pleine, "id");
    e->selectionner(vides[0]);
    // The selection is replaced by hand to fix the order, since the refusal has to fall between
    // two rows that could be deleted.
    e->courants = {vides[0], id_pleine, vides[1]};
    e->supprimer();
    // Gives only the status, asked of the instance itself: 404 for a class that is gone, 200 for
    // one still there.
    const auto lire = [&](const QString& id) {
        return instance
            .appeler(QStringLiteral("GET"), QStringLiteral("/ressources/classes/") + id + QLatin1Char('/'), nullptr,
                     instance.jeton())
            .statut;
    };
    EXPECT_EQ(lire(vides[0]), 404);
    // The row leaves the mirror as soon as its own deletion is accepted, even though the gesture
    // then stops on the next one.
    EXPECT_FALSE(p.banc.miroir->lire(QStringLiteral("classes"), vides[0]));
    EXPECT_EQ(lire(id_pleine), 200);
    EXPECT_EQ(lire(vides[1]), 200);
    EXPECT_TRUE(p.banc.miroir->lire(QStringLiteral("classes"), vides[1]));
    // The same deletion asked directly is refused in the same way, which gives the server's
    // sentence to compare with the banner and changes nothing.
    const auto refus = instance.appeler(QStringLiteral("DELETE"),
                                        QStringLiteral("/ressources/classes/") + id_pleine + QLatin1Char('/'), nullptr,
                                        instance.jeton());
    ASSERT_EQ(refus.statut, 409);
    EXPECT_EQ(e->bandeau->texte(), QStringLiteral("L'établissement a répondu : ") +
                                       QString::fromStdString(refus.json["message"].get<std::string>()));
    EXPECT_EQ(e->bandeau->ton, QStringLiteral("erreur"));
    EXPECT_EQ(e->courants.size(), 3);  // the selection is left as it was
    EXPECT_EQ(p.file->nombre(), 0);
}

TEST(Instance, classe_renommee_vue_sur_un_autre_poste_et_effectifs) {
    InstanceDemo& instance = demo();
    Poste a;
    // Pulled before the renaming, so its mirror starts with the old name. The new one can reach it
    // only through the second pull.
    Poste b;
    const Json classe = classe_avec_eleves(a);
    ASSERT_TRUE(classe.is_object());
    const QString id = valeurs::texte_de(classe, "id");
    // Built from the present name, so it differs from it whatever the class is called.
    const QString nouveau = valeurs::texte_de(classe, "nom") + QStringLiteral(" (renommée)");

    auto classes = a.ecran(QStringLiteral("classes"));
    classes->selectionner(id);
    classes->modifier();
    essai::acces(classes.get())._enregistrer(Json{{"nom", nouveau.toStdString()}});
    ASSERT_EQ(classes->bandeau->texte(), QStringLiteral("Enregistré."));

    // Only the class was written, yet the rows that carry its name must come down again. Had the
    // server not marked them as changed, this mirror would keep the old name.
    b.tirer();
    auto eleves = b.ecran(QStringLiteral("eleves"));
    // Counts the pupils compared. Without it, a loop that met no pupil of this class would pass
    // without checking anything.
    int vus = 0;
    for (const Json& l : eleves->toutes)
        if (valeurs::texte_de(l, "classe") == id) {
            ++vus;
            EXPECT_EQ(valeurs::texte_de(l, "classe_nom"), nouveau);
        }
    EXPECT_GT(vus, 0);
    // Absences and payments, the latter through their enrolment, carry the new name too.
    for (const QString& nom : {QStringLiteral("absences"), QStringLiteral("inscriptions")})
        for (const Json& l : b.banc.miroir->lister(nom, QString(), Json{{"classe", id.toStdString()}}))
            EXPECT_EQ(valeurs::texte_de(l, "classe_nom"), nouveau) << nom.toStdString();
    // A payment is matched to the class by way of its enrolment, hence the two nested readings,
    // and the count that shows at least one was compared.
    int paiements = 0;
    for (const Json& i :
         b.banc.miroir->lister(QStringLiteral("inscriptions"), QString(), Json{{"classe", id.toStdString()}}))
        for (const Json& v :
             b.banc.miroir->lister(QStringLiteral("encaissements"), QString(), Json{{"inscription", i["id"]}})) {
            ++paiements;
            EXPECT_EQ(valeurs::texte_de(v, "classe_nom"), nouveau);
        }
    EXPECT_GT(paiements, 0);

    // A pupil who changes class moves one head from one count to the other.
    const std::vector<Json> siens =
        b.banc.miroir->lister(QStringLiteral("eleves"), QString(), Json{{"classe", id.toStdString()}});
    ASSERT_FALSE(siens.empty());
    // Another class of the same school and year, so that the move stays within what the enrolments
    // cover. The loop keeps the last match.
    QString autre;
    for (const Json& c : b.banc.miroir->lister(QStringLiteral("classes"), valeurs::texte_de(classe, "ecole")))
        if (valeurs::texte_de(c, "id") != id &&
            valeurs::texte_de(c, "annee_scolaire") == valeurs::texte_de(classe, "annee_scolaire"))
            autre = valeurs::texte_de(c, "id");
    ASSERT_FALSE(autre.isEmpty());
    // Read from the instance at each call, since the mirror would give the count of its last pull.
    // A missing count gives -1, which cannot equal a number of pupils.
    const auto effectif = [&](const QString& c) {
        return instance
            .appeler(QStringLiteral("GET"), QStringLiteral("/ressources/classes/") + c + QLatin1Char('/'), nullptr,
                     instance.jeton())
            .json.value("effectif", -1LL);
    };
    // Both counts are taken before the move, as the checks below are relative: 30 and 25 would
    // have to become 29 and 26.
    const long long de_la_classe = effectif(id), de_l_autre = effectif(autre);
    EXPECT_EQ(de_la_classe, static_cast<long long>(siens.size()));
    const auto r =
        instance.appeler(QStringLiteral("PATCH"),
                         QStringLiteral("/ressources/eleves/") + valeurs::texte_de(siens[0], "id") + QLatin1Char('/'),
                         Json{{"classe", autre.toStdString()}}, instance.jeton());
    ASSERT_EQ(r.statut, 200) << r.corps.toStdString();
    EXPECT_EQ(effectif(id), de_la_classe - 1);
    EXPECT_EQ(effectif(autre), de_l_autre + 1);
}

TEST(Instance, photo_envoyee_en_base64_et_servie_a_l_adresse_de_la_ligne) {
    InstanceDemo& instance = demo();
    const QString jeton = instance.jeton();
    const auto liste =
        instance.appeler(QStringLiteral("GET"), QStringLiteral("/ressources/eleves/?taille=1"), nullptr, jeton);
    ASSERT_EQ(liste.statut, 200);
    const QString id = valeurs::texte_de(liste.json["results"][0], "id");
    const QString chemin = QStringLiteral("/ressources/eleves/") + id + QLatin1Char('/');
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(QColor(10, 120, 200));
    QByteArray png;
    {
        // The buffer lives in a block of its own, so it is closed and gone before the bytes are
        // encoded.
        QBuffer tampon(&png);
        tampon.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&tampon, "PNG"));
    }
    const auto r =
        instance.appeler(QStringLiteral("PATCH"), chemin, Json{{"photo_base64", png.toBase64().toStdString()}}, jeton);
    ASSERT_EQ(r.statut, 200) << r.corps.toStdString();
    const std::string adresse = "/api/v1/ressources/eleves/" + id.toStdString() + "/photo/";
    // The row holds a path without the host, so the download below puts the instance's address in
    // front of it. The encoded picture itself must not come back in the row.
    EXPECT_EQ(r.json["photo"], adresse);
    EXPECT_FALSE(r.json.contains("photo_base64"));
    api::client::ClientApi client(instance.racine_api());
    client.connecter(instance.identifiant(), instance.mot_de_passe());
    // Compared byte for byte: the server hands back the file it was sent, not a picture encoded
    // again.
    EXPECT_EQ(client.telecharger_adresse(instance.adresse() + QString::fromStdString(adresse)), png);

    // Not a picture, or too big: refused on the field, the row unchanged.
    const QByteArray gros = png + QByteArray(2 * 1024 * 1024, 'x');
    for (const QByteArray& mauvais : {QByteArray("pas une image"), gros}) {
        const auto refus = instance.appeler(QStringLiteral("PATCH"), chemin,
                                            Json{{"photo_base64", mauvais.toBase64().toStdString()}}, jeton);
        EXPECT_EQ(refus.statut, 400);
        EXPECT_TRUE(refus.json["champs"].contains("photo_base64")) << refus.corps.left(300).toStdString();
    }
    // An empty value takes the photo away.
    const auto sans = instance.appeler(QStringLiteral("PATCH"), chemin, Json{{"photo_base64", ""}}, jeton);
    ASSERT_EQ(sans.statut, 200);
    EXPECT_EQ(sans.json["photo"], "");
}
