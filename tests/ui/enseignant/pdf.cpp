// CTest label: emploi_ecran_suite
// The PDF of the view against mirevo-instance: its address, the viewer online, the kept copy
// offline, the sentence for a document never fetched, a refusal, and copies kept apart per
// school for views of equal title.
#include "api/annees.h"
#include "api/capacites.h"
#include "api/client.h"
#include "api/instance.h"
#include "socle/valeurs.h"
#include "soutien/acces/enseignant.h"
#include "soutien/clavier_souris.h"
#include "soutien/espace_sur_miroir.h"
#include "soutien/instance_demo.h"
#include "soutien/ressource_sur_miroir.h"
#include "soutien/selecteur_clavier.h"
#include "stockage/config.h"
#include "synchro/synchro.h"
#include "ui/cadre/espace.h"
#include "ui/enseignant/emploi.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPushButton>
#include <QRegion>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>

namespace {

// The head of the demo school: the mirror pulled from the instance, the workspace on it (no
// write queue: no synchronisation beside the test), the timetable's clock standing now.
struct Demo {
    soutien::InstanceDemo instance;
    essai_ressource::Banc banc;
    api::client::ClientApi client{instance.racine_api()};
    capacites::Capacites capacites;
    api::instance::Marque marque;
    soutien::HorlogeFactice horloge{QDateTime::currentMSecsSinceEpoch()};
    std::unique_ptr<espace::Espace> espace;

    Demo() {
        emploi::poser_l_horloge(&horloge);
        client.connecter(instance.identifiant(), instance.mot_de_passe());
        const synchro::Rapport rapport = synchro::tirer(
            client, *banc.miroir,
            {"creneaux", "classes", "enseignants", "niveaux", "conges", "changements-edt", "annees-scolaires"});
        EXPECT_TRUE(rapport.erreurs.isEmpty()) << rapport.erreurs.join('\n').toStdString();
        const std::vector<Json> annees_ = banc.miroir->lister("annees-scolaires");
        client.annee = annees::par_defaut(annees::regardables(annees_), annees_);
        capacites = capacites::depuis_reponse(client.get(QStringLiteral("/capacites/"), {}, false));
    }
    ~Demo() {
        espace.reset();
        emploi::poser_l_horloge(nullptr);
    }

    // The workspace shown at `largeur` × `hauteur` and the timetable opened from its panel.
    emploi::EcranEmploiDuTemps& ecran(int largeur = 1280, int hauteur = 800) {
        espace = std::make_unique<espace::Espace>(&client, &capacites, &marque, nullptr, nullptr, banc.miroir.get());
        espace->resize(largeur, hauteur);
        soutien::montrer(*espace);
        auto* e = soutien::ouvrir_du_panneau<emploi::EcranEmploiDuTemps>(*espace, QStringLiteral("emploi_du_temps"));
        EXPECT_NE(e, nullptr);
        return *e;
    }
    // The clock on that day (no person sets it), then « Aujourd'hui » clicked.
    void aller(emploi::EcranEmploiDuTemps& e, const QDate& jour) {
        horloge.poser(QDateTime(jour, QTime(10, 0)).toMSecsSinceEpoch());
        soutien::cliquer(e.bouton_aujourdhui);
    }
};

// « ‹ » or « › » clicked.
void naviguer(emploi::EcranEmploiDuTemps& e, int sens) {
    soutien::cliquer(sens < 0 ? e.bouton_precedent : e.bouton_suivant);
}
void mode(emploi::EcranEmploiDuTemps& e, const QString& code) {
    for (const auto& [c, b] : e.boutons_mode)
        if (c == code) soutien::cliquer(b);
}

// The viewers open over the screen, in its window.
QList<QWidget*> apercus(QWidget& ecran) {
    QList<QWidget*> r;
    for (QWidget* a : ecran.window()->findChildren<QWidget*>("ApercuPdf"))
        if (a->isVisible()) r << a;
    return r;
}

// The viewer shown last, its document read to the end.
QPdfDocument* document_de(QWidget* apercu) {
    QPdfDocument* d = apercu ? apercu->findChild<QPdfDocument*>() : nullptr;
    for (int i = 0; d && d->status() == QPdfDocument::Status::Loading && i < 200; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return d && d->status() == QPdfDocument::Status::Ready ? d : nullptr;
}

void fermer_les_apercus(QWidget& ecran) {
    for (QWidget* a : apercus(ecran)) a->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

TEST(PdfEmploi, AdresseVueEnLigneCopieHorsLigneEtRefus) {
    Demo demo;
    ASSERT_TRUE(demo.client.annee);
    emploi::EcranEmploiDuTemps& e = demo.ecran();
    ASSERT_EQ(essai::acces(e)._filtre().count("classe"), 1u);
    const QString classe = essai::acces(e)._filtre().at("classe");
    std::vector<std::pair<bool, QString>> reseau;  // what the workspace is told
    QObject::connect(&e, &ecran::EcranMetier::reseau,
                     [&](bool en_ligne, const QString& detail) { reseau.emplace_back(en_ligne, detail); });

    // The address: the mode, the date and the class, in that order; everybody in the month:
    // only the mode and the date.
    demo.aller(e, QDate(2026, 3, 2));
    EXPECT_EQ(e.chemin_du_pdf(), "/emploi-du-temps/pdf/?vue=semaine&date=2026-03-02&classe=" +
                                     QString::fromLatin1(QUrl::toPercentEncoding(classe)));
    soutien::prendre(essai::acces(e)._choix_classe(), 0, demo.espace.get());
    mode(e, "mois");
    EXPECT_EQ(e.chemin_du_pdf(), "/emploi-du-temps/pdf/?vue=mois&date=2026-03-02");
    EXPECT_EQ(essai::acces(e)._qui_regarde(), "Toute l'école");  // a read
    soutien::cliquer(e.bouton_pdf_agenda);
    ASSERT_EQ(apercus(e).size(), 1);
    EXPECT_EQ(apercus(e).front()->windowTitle(), "Emploi du temps · Toute l'école · Mars 2026");
    EXPECT_TRUE(document_de(apercus(e).front()));
    fermer_les_apercus(e);
    mode(e, "semaine");
    soutien::prendre(essai::acces(e)._choix_classe(), 1, demo.espace.get());
    ASSERT_EQ(essai::acces(e)._filtre().at("classe"), classe);

    // Online: the server's PDF of the view, shown in the viewer titled after the view.
    soutien::cliquer(e.bouton_pdf_agenda);
    ASSERT_EQ(apercus(e).size(), 1);
    EXPECT_EQ(apercus(e).front()->windowTitle(),
              "Emploi du temps · " + essai::acces(e)._choix_classe()->currentText() + " · Du 2 au 7 mars 2026");
    QPdfDocument* document = document_de(apercus(e).front());
    ASSERT_TRUE(document);
    EXPECT_GE(document->pageCount(), 1);
    EXPECT_TRUE(e.bandeau->texte().isEmpty());
    fermer_les_apercus(e);
    EXPECT_TRUE(apercus(e).isEmpty());

    // A class the server does not know, which no chooser offers: its refusal, the server was reached.
    essai::acces(e)._filtre() = {{"classe", "classe-inconnue"}};
    reseau.clear();
    soutien::cliquer(e.bouton_pdf_agenda);
    EXPECT_TRUE(apercus(e).isEmpty());
    EXPECT_TRUE(e.bandeau->texte().startsWith("L'établissement a répondu : Aucune classe « classe-inconnue »"))
        << e.bandeau->texte().toStdString();
    EXPECT_EQ(e.bandeau->ton, "erreur");
    ASSERT_EQ(reseau.size(), 1);
    EXPECT_TRUE(reseau.front().first);
    essai::acces(e)._filtre() = {{"classe", classe}};  // the view as it was

    // Offline: the copy of the same view opens, twice, and nothing is said.
    demo.instance.arreter();
    e.bandeau->poser(QString());
    for (int fois = 0; fois < 2; ++fois) {
        soutien::cliquer(e.bouton_pdf_agenda);
        ASSERT_EQ(apercus(e).size(), 1) << fois;
        EXPECT_TRUE(document_de(apercus(e).front())) << fois;
        EXPECT_TRUE(e.bandeau->texte().isEmpty()) << e.bandeau->texte().toStdString();
        fermer_les_apercus(e);
    }

    // Another week, never fetched: the sentence, the network missing.
    naviguer(e, 1);
    reseau.clear();
    soutien::cliquer(e.bouton_pdf_agenda);
    EXPECT_TRUE(apercus(e).isEmpty());
    EXPECT_EQ(e.bandeau->texte(), emploi::DOCUMENT_SANS_RESEAU);
    EXPECT_EQ(e.bandeau->ton, "alerte");
    ASSERT_EQ(reseau.size(), 1);
    EXPECT_FALSE(reseau.front().first);
    EXPECT_EQ(reseau.front().second, "");

    // The week fetched online, seen from another school: same path and same title, yet not the
    // same document; the other school's copy is never shown.
    naviguer(e, -1);
    // The school viewed, as the workspace's chooser sets it.
    demo.client.ecole = "autre-ecole";
    e.bandeau->poser(QString());
    soutien::cliquer(e.bouton_pdf_agenda);
    EXPECT_TRUE(apercus(e).isEmpty());
    EXPECT_EQ(e.bandeau->texte(), emploi::DOCUMENT_SANS_RESEAU);
    demo.client.ecole.clear();
    soutien::cliquer(e.bouton_pdf_agenda);
    EXPECT_EQ(apercus(e).size(), 1);
    fermer_les_apercus(e);

    // No mirror: the button does nothing.
    e.miroir = nullptr;
    e.bandeau->poser(QString());
    soutien::cliquer(e.bouton_pdf_agenda);
    EXPECT_TRUE(apercus(e).isEmpty());
    EXPECT_TRUE(e.bandeau->texte().isEmpty());
}

TEST(PdfEmploi, LesCopiesSontRangeesParCompteCheminEtEcole) {
    const QString dossier = "/donnees";
    const QString a =
        emploi::copie_du_document(dossier, "compte-1", "/emploi-du-temps/pdf/?vue=semaine&date=2026-03-02", "E1");
    EXPECT_TRUE(a.startsWith("/donnees/documents/" + config::empreinte_du_compte("compte-1") + "/"));
    EXPECT_TRUE(a.endsWith(".pdf"));
    EXPECT_EQ(
        a, emploi::copie_du_document(dossier, "compte-1", "/emploi-du-temps/pdf/?vue=semaine&date=2026-03-02", "E1"));
    for (const auto& autre :
         {emploi::copie_du_document(dossier, "compte-1", "/emploi-du-temps/pdf/?vue=semaine&date=2026-03-09", "E1"),
          emploi::copie_du_document(dossier, "compte-1", "/emploi-du-temps/pdf/?vue=semaine&date=2026-03-02", "E2"),
          emploi::copie_du_document(dossier, "compte-2", "/emploi-du-temps/pdf/?vue=semaine&date=2026-03-02", "E1")})
        EXPECT_NE(a, autre);
}

TEST(PdfEmploi, LeServeurRefuseUneVueOuUneDateIllisible) {
    soutien::InstanceDemo instance;
    const QString jeton = instance.jeton();
    struct Cas {
        const char* chemin;
        int statut;
        const char* detail;
    };
    for (const Cas& c :
         {Cas{"/emploi-du-temps/pdf/?vue=annee&date=2026-03-02", 400, "La vue « annee » n'existe pas"},
          Cas{"/emploi-du-temps/pdf/?vue=semaine&date=2026-02-30", 400, "La date « 2026-02-30 »"},
          Cas{"/emploi-du-temps/pdf/?vue=jour&date=2026-03-02&classe=nulle", 400, "Aucune classe « nulle »"},
          Cas{"/emploi-du-temps/pdf/?vue=jour&date=2026-03-02&enseignant=nul", 400, "Aucun enseignant « nul »"}}) {
        const auto r = instance.appeler("GET", c.chemin, nullptr, jeton);
        EXPECT_EQ(r.statut, c.statut) << c.chemin;
        EXPECT_TRUE(valeurs::texte_de(r.json, "detail").startsWith(QString::fromUtf8(c.detail)))
            << r.corps.toStdString();
    }
    // Without a token: refused before anything is computed.
    EXPECT_EQ(instance.appeler("GET", "/emploi-du-temps/pdf/?vue=jour&date=2026-03-02").statut, 401);
    // A week of the school: a PDF, one line per lesson of the week found in its text.
    const auto r = instance.appeler("GET", "/emploi-du-temps/pdf/?vue=semaine&date=2026-03-02", nullptr, jeton);
    ASSERT_EQ(r.statut, 200);
    EXPECT_TRUE(r.corps.startsWith("%PDF-1.4\n"));
    {
        // Read by its text layer: the lines are drawn with an embedded font.
        QBuffer tampon;
        tampon.setData(r.corps);
        tampon.open(QIODevice::ReadOnly);
        QPdfDocument document;
        document.load(&tampon);
        QString texte;
        for (int p = 0; p < document.pageCount(); ++p) texte += document.getAllText(p).text();
        EXPECT_TRUE(texte.contains(QRegularExpression(QStringLiteral("lundi 02/03\\s+08:00-10:00"))))
            << texte.toStdString();
    }
    EXPECT_TRUE(r.corps.trimmed().endsWith("%%EOF"));
    // The zone of the agenda.
    const auto agenda = instance.appeler("GET", "/moi/agenda/", nullptr, jeton);
    ASSERT_EQ(agenda.statut, 200);
    EXPECT_EQ(valeurs::texte_de(agenda.json, "fuseau"), "Africa/Bamako");
}

// The week of a class of the demo school with its legend, as the person sees it: with
// MIREVO_CAPTURE_EMPLOI set the picture goes there (under a virtual X server, for the README).
TEST(PdfEmploi, CaptureDeLaSemaineDUneClasse) {
    Demo demo;
    ASSERT_TRUE(demo.client.annee);
    soutien::DossierTemporaire dossier;
    const QString demande = qEnvironmentVariable("MIREVO_CAPTURE_EMPLOI");
    const QString chemin = demande.isEmpty() ? dossier.fichier(QStringLiteral("emploi.png")) : demande;
    theme::appliquer(*qobject_cast<QApplication*>(QCoreApplication::instance()), QStringLiteral("sombre"));
    emploi::EcranEmploiDuTemps& e = demo.ecran(1460 + widgets::Rail::LARGEUR + espace::LARGEUR_VOLET, 800);
    // A week where the first class has lessons painted (the next one while holidays close it).
    for (int pas = 0; pas < 12; ++pas) {
        e.grab();
        if (!e.agenda->blocs.empty()) break;
        naviguer(e, 1);
    }
    ASSERT_FALSE(e.agenda->blocs.empty());
    QCoreApplication::processEvents();
    // As tall as the whole grid, from its first hour to its last: nothing of it cut off.
    for (int fois = 0; fois < 3 && e.defilement->verticalScrollBar()->maximum() > 0; ++fois) {
        demo.espace->resize(demo.espace->width(), demo.espace->height() + e.defilement->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
    }
    EXPECT_GE(e.agenda->height(), e.agenda->sizeHint().height());
    EXPECT_EQ(e.agenda->visibleRegion(), QRegion(e.agenda->rect()));
    ASSERT_FALSE(e.legende->groupes.empty());
    EXPECT_EQ(e.legende->groupes.front().titre, "Matières");
    EXPECT_TRUE(e.legende->isVisible());
    const QImage image = e.grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(chemin, "PNG")) << chemin.toStdString();
}

// On the small screen, beside the rail and the menu column, the toolbar flows onto more lines:
// the screen never scrolls sideways and every button stays inside the view.
TEST(PdfEmploi, LaBarreDeLAgendaPasseALaLigneSurUnPetitEcran) {
    Demo demo;
    emploi::EcranEmploiDuTemps& e = demo.ecran(1024, 600);
    for (const int fenetre : {1024, 1280}) {
        demo.espace->resize(fenetre, 600);
        QCoreApplication::processEvents();
        QWidget* vue = e.defilement->viewport();
        EXPECT_EQ(e.defilement->horizontalScrollBar()->maximum(), 0) << fenetre;
        for (QPushButton* b : {e.bouton_pdf_agenda, e.bouton_ics, e.bouton_suivant, e.boutons_mode.front().second}) {
            const QRect r(b->mapTo(vue, QPoint(0, 0)), b->size());
            EXPECT_GE(r.left(), 0) << fenetre << " " << b->text().toStdString();
            EXPECT_LE(r.right(), vue->width()) << fenetre << " " << b->text().toStdString();
        }
    }
    // At 1024 the bar takes two lines or more: its first and last buttons are not on one line.
    demo.espace->resize(1024, 600);
    QCoreApplication::processEvents();
    EXPECT_GT(e.bouton_ics->mapTo(&e, QPoint(0, 0)).y(), e.boutons_mode.front().second->mapTo(&e, QPoint(0, 0)).y());
    // Week after week, and over the new year, the arrows stay under the mouse.
    demo.aller(e, QDate(2026, 12, 21));
    QCoreApplication::processEvents();
    const QPoint suivant = e.bouton_suivant->mapTo(&e, QPoint(0, 0));
    const int place = e.periode->sizeHint().width();
    for (int fois = 0; fois < 3; ++fois) {
        naviguer(e, 1);
        QCoreApplication::processEvents();
        EXPECT_EQ(e.bouton_suivant->mapTo(&e, QPoint(0, 0)), suivant) << e.periode->text().toStdString();
        EXPECT_EQ(e.periode->sizeHint().width(), place) << e.periode->text().toStdString();
    }
}
