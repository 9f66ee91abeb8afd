// CTest label: enregistrement
// Writing from the resource screens against mirevo-instance: receipt numbers online then
// offline and the replay, the school a payment needs, the change stamp and the conflict, the
// refusals said in the form, the writing rights per account, deletions refused midway, the
// display fields and head counts the instance computes again after a change, seen by another
// workstation after its synchronisation. With MIREVO_CAPTURE_PAIEMENTS set, the payments screen
// after an offline payment is saved there as a picture.
#include "poste_sur_instance.h"
#include "soutien/poste_d_ecriture.h"

#include "api/client.h"
#include "api/enseignant.h"
#include "api/recus.h"
#include "reglages.h"
#include "socle/valeurs.h"
#include "soutien/acces/ressource.h"
#include "soutien/espace_ouvert.h"
#include "soutien/gestes_cadre.h"
#include "soutien/gestes_formulaire.h"
#include "soutien/instance_demo.h"
#include "soutien/jour_des_essais.h"
#include "soutien/theme_pose.h"
#include "stockage/attente.h"
#include "synchro/synchro.h"
#include "ui/kit/modale.h"
#include "ui/kit/theme.h"
#include "ui/ressource/formulaire.h"

#include <QApplication>
#include <QBuffer>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

#include <memory>

using essai_enregistrement::cliquer_la_ligne;
using essai_enregistrement::enregistrer;
using essai_enregistrement::modifier;
using essai_enregistrement::nouveau;
using essai_ressource::Banc;
using soutien::InstanceDemo;

namespace {

const QStringList TIREES = {
    QStringLiteral("ecoles"),   QStringLiteral("annees-scolaires"), QStringLiteral("classes"),
    QStringLiteral("eleves"),   QStringLiteral("inscriptions"),     QStringLiteral("encaissements"),
    QStringLiteral("absences"), QStringLiteral("niveaux"),          QStringLiteral("formules-moyenne")};

using essai_ressource::demo;

// One workstation signed in, its mirror pulled from the instance unless `tire` is false.
struct Poste : essai_ressource::PosteSurInstance {
    explicit Poste(const QString& identifiant = {}, const QString& mot_de_passe = {}, bool tire = true)
        : PosteSurInstance(TIREES, false, identifiant, mot_de_passe) {
        if (tire) tirer();
    }
    // The school viewed, taken in the workspace's chooser (the whole scope for an empty one).
    bool regarder(const QString& ecole) {
        espace::Espace& e = poste();
        if (!e.selecteur) return client->ecole == ecole;
        return ecole.isEmpty() ? soutien::prendre_au_rang(e.selecteur, 0)
                               : soutien::prendre_la_donnee(e.selecteur, ecole);
    }
};

QString message_du_formulaire(const ressource::EcranRessource& e) {
    const formulaire::FormulaireRessource* f = e.formulaire_ouvert();
    return f && f->bandeau ? f->bandeau->texte() : QString();
}

// Answers every confirmation from the keyboard: Tab to its « Supprimer », then Return; the window
// under it gets the keyboard back, as the window manager gives it.
modale::Guichet oui() {
    modale::Guichet g;
    g.executer = [](QDialog& d) {
        QWidget* dessous = d.parentWidget() ? d.parentWidget()->window() : nullptr;
        const int r = soutien::repondre_au_clavier(d, {Qt::Key_Tab, Qt::Key_Return});
        if (dessous) QApplication::setActiveWindow(dessous);
        return r;
    };
    return g;
}

// A class of this year that has pupils: the class of the school's first pupil, from the mirror.
Json classe_avec_eleves(Poste& p) {
    for (const Json& e : p.banc.miroir->lister(QStringLiteral("eleves"), p.ecole())) {
        const QString classe = valeurs::texte_de(e, "classe");
        if (!classe.isEmpty()) return p.banc.miroir->lire(QStringLiteral("classes"), classe).value_or(Json());
    }
    return Json();
}

// The enrolments of the school's open year.
std::vector<Json> inscriptions_de_l_annee(Poste& p) {
    for (const Json& a : p.banc.miroir->lister(QStringLiteral("annees-scolaires"), p.ecole()))
        if (valeurs::champ(a, "est_active") == true)
            return p.banc.miroir->lister(QStringLiteral("inscriptions"), p.ecole(), Json{{"annee_scolaire", a["id"]}});
    return {};
}

}  // namespace

TEST(Instance, recus_en_ligne_puis_hors_ligne_et_rejeu) {
    InstanceDemo& instance = demo();
    Poste p;
    const QString ecole = p.ecole();
    ASSERT_TRUE(p.regarder(ecole));
    ASSERT_EQ(p.client->ecole, ecole);
    const std::vector<Json> inscriptions = inscriptions_de_l_annee(p);
    ASSERT_GE(inscriptions.size(), 3u);
    const Json ecole_ligne = p.banc.miroir->lire(QStringLiteral("ecoles"), ecole).value_or(Json());
    const QString sigle = valeurs::texte_de(ecole_ligne, "sigle");
    ASSERT_FALSE(sigle.isEmpty());
    auto* e = p.ecran(QStringLiteral("encaissements"));
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->bouton_nouveau->isVisible());
    // March of the running school year, one of its billed months.
    const QDate jour = soutien::aujourdhui_a_l_ecole();
    const int annee = jour.month() >= 8 ? jour.year() + 1 : jour.year();
    const auto versement = [&](const Json& inscription) {
        return Json{{"inscription", inscription["id"]},
                    {"type_paiement", "mensualite"},
                    {"montant", 15000},
                    {"mois", 3},
                    {"annee", annee},
                    {"mode_paiement", "especes"}};
    };

    // Online: the school's book is opened, the first number taken, the server's row kept.
    ASSERT_TRUE(nouveau(*e));
    ASSERT_TRUE(enregistrer(*e, versement(inscriptions[0])));
    ASSERT_FALSE(e->formulaire_ouvert()) << message_du_formulaire(*e).toStdString();
    const auto carnet = recus::charger(p.banc.miroir->dossier(), ecole);
    ASSERT_TRUE(carnet && carnet->ouvert());
    const QString debut = QStringLiteral("REC-") + sigle + QLatin1Char('-') + QString::number(annee) +
                          QStringLiteral("-P") + carnet->code + QLatin1Char('-');
    const QString premier = e->courant;
    const Json servie = p.banc.miroir->lire(QStringLiteral("encaissements"), premier).value_or(Json());
    EXPECT_EQ(valeurs::texte_de(servie, "numero_recu"), debut + QStringLiteral("00001"));
    EXPECT_FALSE(servie.contains("_local"));
    EXPECT_EQ(e->bandeau->texte(), QStringLiteral("Enregistré."));
    EXPECT_EQ(p.file->nombre(), 0);

    // Offline: the next number, queued under the new identifier, kept locally.
    instance.arreter();
    ASSERT_TRUE(nouveau(*e));
    ASSERT_TRUE(enregistrer(*e, versement(inscriptions[1])));
    ASSERT_FALSE(e->formulaire_ouvert()) << message_du_formulaire(*e).toStdString();
    const QString second = e->courant;
    const auto operation = p.file->operation(second);
    ASSERT_TRUE(operation);
    EXPECT_EQ(operation->methode, QStringLiteral("POST"));
    EXPECT_EQ(operation->url, QStringLiteral("/encaissements/"));
    EXPECT_EQ(valeurs::texte_de(operation->corps, "numero_recu"), debut + QStringLiteral("00002"));
    EXPECT_TRUE(essai_ressource::sous_titre(*e).endsWith(QStringLiteral(" · 1 à envoyer")))
        << essai_ressource::sous_titre(*e).toStdString();
    EXPECT_EQ(e->bandeau->texte(),
              QStringLiteral("Sans réseau : gardé sur ce poste, et envoyé au retour de la connexion."));
    EXPECT_EQ(e->courant, second);
    if (const QString capture = qEnvironmentVariable("MIREVO_CAPTURE_PAIEMENTS"); !capture.isEmpty()) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(soutien::image_au_theme_du_poste(*e).save(capture));
    }

    // The replay sends it once; the server keeps the workstation's number.
    instance.redemarrer();
    const synchro::Rapport rapport = synchro::rejouer(*p.client, *p.file, p.banc.miroir.get());
    EXPECT_EQ(rapport.envoyees, 1);
    EXPECT_EQ(p.file->nombre(), 0);
    EXPECT_EQ(synchro::rejouer(*p.client, *p.file, p.banc.miroir.get()).envoyees, 0);
    const auto lue = instance.appeler(QStringLiteral("GET"),
                                      QStringLiteral("/ressources/encaissements/") + second + QLatin1Char('/'), nullptr,
                                      instance.jeton());
    ASSERT_EQ(lue.statut, 200);
    EXPECT_EQ(lue.json["numero_recu"], (debut + QStringLiteral("00002")).toStdString());
    EXPECT_TRUE(p.banc.miroir->locaux(QStringLiteral("encaissements")).empty());

    // The whole scope and an enrolment the mirror lacks (taken away by a synchronisation while
    // its form is open): the person chooses the school.
    ASSERT_TRUE(p.regarder(QString()));
    ASSERT_TRUE(p.client->ecole.isEmpty());
    e = p.ecran(QStringLiteral("encaissements"));
    ASSERT_NE(e, nullptr);
    const long long avant = recus::charger(p.banc.miroir->dossier(), ecole)->dernier;
    formulaire::FormulaireRessource* f = nouveau(*e);
    ASSERT_TRUE(f);
    if (f->choix_ecole) {
        ASSERT_TRUE(soutien::prendre_la_donnee(f->choix_ecole, ecole));
    }
    Json perdue = versement(inscriptions[2]);
    ASSERT_TRUE(soutien::prendre_la_donnee(qobject_cast<QComboBox*>(f->widget(QStringLiteral("inscription"))),
                                           valeurs::texte_de(inscriptions[2], "id")));
    p.banc.miroir->retirer(QStringLiteral("inscriptions"), {valeurs::texte_de(inscriptions[2], "id")});
    perdue.erase("inscription");
    ASSERT_TRUE(enregistrer(*e, perdue));
    EXPECT_EQ(message_du_formulaire(*e), ressource::CHOISIR_L_ECOLE);
    EXPECT_EQ(recus::charger(p.banc.miroir->dossier(), ecole)->dernier, avant);
    // With an enrolment the mirror holds, its school's book numbers it.
    ASSERT_TRUE(enregistrer(*e, versement(inscriptions[0])));
    EXPECT_FALSE(e->formulaire_ouvert()) << message_du_formulaire(*e).toStdString();
    EXPECT_EQ(valeurs::texte_de(p.banc.miroir->lire(QStringLiteral("encaissements"), e->courant).value_or(Json()),
                                "numero_recu"),
              debut + QStringLiteral("00003"));
}

TEST(Instance, changement_conflit_refus_et_droits_d_ecriture) {
    InstanceDemo& instance = demo();
    Poste p;
    ASSERT_TRUE(p.regarder(p.ecole()));
    auto* e = p.ecran(QStringLiteral("classes"));
    ASSERT_NE(e, nullptr);
    const Json classe = classe_avec_eleves(p);
    ASSERT_TRUE(classe.is_object());
    const QString id = valeurs::texte_de(classe, "id");
    const QString chemin = QStringLiteral("/ressources/classes/") + id + QLatin1Char('/');

    // Changed elsewhere meanwhile: the conflict, the server's version in the mirror.
    ASSERT_TRUE(modifier(*e, id));
    const auto ailleurs =
        instance.appeler(QStringLiteral("PATCH"), chemin, Json{{"salle", "Salle 99"}}, instance.jeton());
    ASSERT_EQ(ailleurs.statut, 200);
    ASSERT_TRUE(enregistrer(*e, Json{{"salle", "Salle 12"}}));
    EXPECT_FALSE(e->formulaire_ouvert()) << message_du_formulaire(*e).toStdString();
    EXPECT_EQ(e->bandeau->texte(), ressource::CONFLIT);
    const Json miroir = p.banc.miroir->lire(QStringLiteral("classes"), id).value_or(Json());
    EXPECT_EQ(miroir["salle"], "Salle 99");
    EXPECT_EQ(miroir["updated_at"], ailleurs.json["updated_at"]);
    EXPECT_EQ(p.file->nombre(), 0);
    // Again from the fresh version: taken.
    ASSERT_TRUE(modifier(*e, id));
    ASSERT_TRUE(enregistrer(*e, Json{{"salle", "Salle 12"}}));
    EXPECT_EQ(e->bandeau->texte(), QStringLiteral("Enregistré."));
    EXPECT_EQ(p.banc.miroir->lire(QStringLiteral("classes"), id).value_or(Json())["salle"], "Salle 12");

    // A 400 stays in the form: the server's sentence, then its fields in its own order. The
    // level and the formula the form offers are rows the server took away since the last pull,
    // still in this mirror.
    Json niveau = p.banc.miroir->lire(QStringLiteral("niveaux"), valeurs::texte_de(classe, "niveau")).value_or(Json());
    Json formule = p.banc.miroir->lire(QStringLiteral("formules-moyenne"), valeurs::texte_de(classe, "formule_moyenne"))
                       .value_or(Json());
    ASSERT_TRUE(niveau.is_object() && formule.is_object());
    niveau["id"] = "niveau-parti";
    niveau["nom"] = "Niveau parti";
    formule["id"] = "formule-partie";
    formule["nom"] = "Formule partie";
    p.banc.poser(QStringLiteral("niveaux"), {niveau});
    p.banc.poser(QStringLiteral("formules-moyenne"), {formule});
    const Json corps = {{"nom", "Essai refusée"}, {"niveau", "niveau-parti"}, {"formule_moyenne", "formule-partie"}};
    Json direct = corps;
    direct["ecole"] = p.ecole().toStdString();
    const auto refus =
        instance.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/classes/"), direct, instance.jeton());
    ASSERT_EQ(refus.statut, 400);
    QStringList parties;
    for (const auto& [cle, plaintes] : refus.json["champs"].items()) {
        QStringList textes;
        for (const Json& t : plaintes) textes << QString::fromStdString(t.get<std::string>());
        // Named by the label the form shows the field under.
        const QString libelle = ressource::_libelles_des_champs(e->ressource).value(QString::fromStdString(cle));
        parties << (libelle.isEmpty() ? QString::fromStdString(cle) : libelle) + QStringLiteral(" : ") +
                       textes.join(QLatin1Char(' '));
    }
    ASSERT_GE(parties.size(), 2);
    soutien::actualiser(p.poste());
    ASSERT_TRUE(nouveau(*e));
    ASSERT_TRUE(enregistrer(*e, corps));
    EXPECT_EQ(message_du_formulaire(*e), QStringLiteral("L'établissement a répondu : ") +
                                             QString::fromStdString(refus.json["message"].get<std::string>()) +
                                             QStringLiteral(" — ") + parties.join(QStringLiteral("; ")));
    EXPECT_EQ(p.file->nombre(), 0);

    // Writing rights: an account that may not write the classes is refused on every verb.
    instance.creer_compte(
        Json{{"identifiant", "essai-compta"}, {"mot_de_passe", "m0t-de-passe"}, {"droits", {"compta_saisie"}}});
    const auto jeton = instance.appeler(QStringLiteral("POST"), QStringLiteral("/auth/token/"),
                                        Json{{"username", "essai-compta"}, {"password", "m0t-de-passe"}});
    const QString compta = QString::fromStdString(jeton.json.value("access", ""));
    const std::string phrase = "Vos droits ne vous permettent pas de modifier « Classes ».";
    for (const auto& [methode, adresse] :
         std::vector<std::pair<QString, QString>>{{QStringLiteral("POST"), QStringLiteral("/ressources/classes/")},
                                                  {QStringLiteral("PATCH"), chemin},
                                                  {QStringLiteral("DELETE"), chemin}}) {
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
    // Through the screen, the 403 stays in the form too. No list of this account's workspace
    // offers the classes, nor « Modifier »: the screen is loaded, and its form opened, as the
    // screen does it, to meet the server's refusal; the form is saved by its button.
    Poste comptable(QStringLiteral("essai-compta"), QStringLiteral("m0t-de-passe"), false);
    comptable.banc.poser(QStringLiteral("classes"), {classe});
    // What the form of a class offers: its level and formula, as a pull left them.
    for (const char* nom : {"niveaux", "formules-moyenne"})
        comptable.banc.poser(QString::fromLatin1(nom), p.banc.miroir->lister(QString::fromLatin1(nom), QString()));
    auto c = comptable.banc.ecran(QStringLiteral("classes"), comptable.client.get());
    c->file = comptable.file.get();
    c->droits = comptable.compte.droits;
    soutien::montrer(*c);
    c->charger();  // no workspace of this account offers the list: loaded as the workspace would
    EXPECT_FALSE(c->bouton_modifier->isVisible());
    essai::acces(c.get())._ouvrir_formulaire(classe);  // no gesture of this account opens it
    ASSERT_TRUE(enregistrer(*c, Json{{"salle", "Salle 1"}}));
    EXPECT_EQ(message_du_formulaire(*c),
              QStringLiteral("L'établissement a répondu : ") + QString::fromStdString(phrase));
    EXPECT_EQ(comptable.file->nombre(), 0);
}

TEST(Instance, suppressions_arretees_au_premier_refus) {
    modale::GuichetTemporaire g(oui());
    InstanceDemo& instance = demo();
    Poste p;
    const Json pleine = classe_avec_eleves(p);
    ASSERT_TRUE(pleine.is_object());
    // Two classes without pupils, made from the full one, named so that the list shows the full
    // one between them.
    QStringList vides;
    for (const char* nom : {"0 Essai vide", "zz Essai vide"}) {
        Json corps = pleine;
        for (const char* cle : {"id", "updated_at", "effectif", "reference_client"}) corps.erase(cle);
        corps["nom"] = nom;
        const auto r =
            instance.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/classes/"), corps, instance.jeton());
        ASSERT_EQ(r.statut, 201) << r.corps.toStdString();
        vides << valeurs::texte_de(r.json, "id");
    }
    p.tirer();
    ASSERT_TRUE(p.regarder(p.ecole()));
    auto* e = p.ecran(QStringLiteral("classes"));
    ASSERT_NE(e, nullptr);
    const QString id_pleine = valeurs::texte_de(pleine, "id");
    // The three rows chosen: a click, then Ctrl+clicks.
    ASSERT_TRUE(cliquer_la_ligne(*e, vides[0]));
    for (const QString& id : {id_pleine, vides[1]}) {
        const int rang = soutien::rang_de_la_ligne(*e, id);
        ASSERT_GE(rang, 0);
        const QModelIndex index = soutien::premiere_cellule(*e, rang);
        e->tableau->scrollTo(index);
        QTest::mouseClick(e->tableau->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          e->tableau->visualRect(index).center());
    }
    ASSERT_EQ(e->courants, (QStringList{vides[0], id_pleine, vides[1]}));
    soutien::cliquer(e->bouton_supprimer);
    const auto lire = [&](const QString& id) {
        return instance
            .appeler(QStringLiteral("GET"), QStringLiteral("/ressources/classes/") + id + QLatin1Char('/'), nullptr,
                     instance.jeton())
            .statut;
    };
    EXPECT_EQ(lire(vides[0]), 404);
    EXPECT_FALSE(p.banc.miroir->lire(QStringLiteral("classes"), vides[0]));
    EXPECT_EQ(lire(id_pleine), 200);
    EXPECT_EQ(lire(vides[1]), 200);
    EXPECT_TRUE(p.banc.miroir->lire(QStringLiteral("classes"), vides[1]));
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
    Poste b;
    const Json classe = classe_avec_eleves(a);
    ASSERT_TRUE(classe.is_object());
    const QString id = valeurs::texte_de(classe, "id");
    const QString nouveau_nom = valeurs::texte_de(classe, "nom") + QStringLiteral(" (renommée)");

    ASSERT_TRUE(a.regarder(a.ecole()));
    auto* classes = a.ecran(QStringLiteral("classes"));
    ASSERT_NE(classes, nullptr);
    ASSERT_TRUE(modifier(*classes, id));
    ASSERT_TRUE(enregistrer(*classes, Json{{"nom", nouveau_nom.toStdString()}}));
    ASSERT_EQ(classes->bandeau->texte(), QStringLiteral("Enregistré."));

    b.tirer();
    auto* eleves = b.ecran(QStringLiteral("eleves"));
    ASSERT_NE(eleves, nullptr);
    int vus = 0;
    for (const Json& l : eleves->toutes)
        if (valeurs::texte_de(l, "classe") == id) {
            ++vus;
            EXPECT_EQ(valeurs::texte_de(l, "classe_nom"), nouveau_nom);
        }
    EXPECT_GT(vus, 0);
    // Absences and payments, the latter through their enrolment, carry the new name too.
    for (const QString& nom : {QStringLiteral("absences"), QStringLiteral("inscriptions")})
        for (const Json& l : b.banc.miroir->lister(nom, QString(), Json{{"classe", id.toStdString()}}))
            EXPECT_EQ(valeurs::texte_de(l, "classe_nom"), nouveau_nom) << nom.toStdString();
    int paiements = 0;
    for (const Json& i :
         b.banc.miroir->lister(QStringLiteral("inscriptions"), QString(), Json{{"classe", id.toStdString()}}))
        for (const Json& v :
             b.banc.miroir->lister(QStringLiteral("encaissements"), QString(), Json{{"inscription", i["id"]}})) {
            ++paiements;
            EXPECT_EQ(valeurs::texte_de(v, "classe_nom"), nouveau_nom);
        }
    EXPECT_GT(paiements, 0);

    // A pupil who changes class moves one head from one count to the other.
    const std::vector<Json> siens =
        b.banc.miroir->lister(QStringLiteral("eleves"), QString(), Json{{"classe", id.toStdString()}});
    ASSERT_FALSE(siens.empty());
    QString autre;
    for (const Json& c : b.banc.miroir->lister(QStringLiteral("classes"), valeurs::texte_de(classe, "ecole")))
        if (valeurs::texte_de(c, "id") != id &&
            valeurs::texte_de(c, "annee_scolaire") == valeurs::texte_de(classe, "annee_scolaire") &&
            !b.banc.miroir->lister(QStringLiteral("eleves"), QString(), Json{{"classe", c["id"]}}).empty())
            autre = valeurs::texte_de(c, "id");
    ASSERT_FALSE(autre.isEmpty());
    const auto effectif = [&](const QString& c) {
        return instance
            .appeler(QStringLiteral("GET"), QStringLiteral("/ressources/classes/") + c + QLatin1Char('/'), nullptr,
                     instance.jeton())
            .json.value("effectif", -1LL);
    };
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
        QBuffer tampon(&png);
        tampon.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&tampon, "PNG"));
    }
    const auto r =
        instance.appeler(QStringLiteral("PATCH"), chemin, Json{{"photo_base64", png.toBase64().toStdString()}}, jeton);
    ASSERT_EQ(r.statut, 200) << r.corps.toStdString();
    const std::string adresse = "/api/v1/ressources/eleves/" + id.toStdString() + "/photo/";
    EXPECT_EQ(r.json["photo"], adresse);
    EXPECT_FALSE(r.json.contains("photo_base64"));
    api::client::ClientApi client(instance.racine_api());
    client.connecter(instance.identifiant(), instance.mot_de_passe());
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
