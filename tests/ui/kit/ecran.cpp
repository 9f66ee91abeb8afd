// CTest label: espace
// The screen base: what a load says when it fails, what it remembers, the slow-load line, and
// the one catch-up load after a change of what the screen asks for.
#include "ui/kit/ecran.h"

#include "api/capacites.h"
#include "api/client.h"
#include "socle/erreurs.h"
#include "soutien/soutien.h"
#include "soutien/stockage.h"
#include "ui/kit/surimpression.h"
#include "ui/kit/widgets.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

using ecran::Demande;
using ecran::EcranMetier;

// A screen whose load is the test's to write.
class EcranEssai : public EcranMetier {
    Q_OBJECT
public:
    EcranEssai(api::client::ClientApi* client, const capacites::Capacites* capacites)
        : EcranMetier(QStringLiteral("Essai"), client, capacites) {}

    // Adds the test's filters to the base's demand, which already carries the client's school.
    // Changing any of them makes a demand that charger() treats as not yet served.
    Demande demande() const override {
        Demande d = EcranMetier::demande();
        d.recherche = recherche;
        d.classe = classe;
        return d;
    }

    QString recherche;
    QString classe;
    // Does nothing by default, which is a load that succeeds at once. Tests replace it to throw,
    // to move the clock or to change the demand midway.
    std::function<void(const Demande&)> corps_de_chargement = [](const Demande&) {};
    // Counts the loads that really ran, failed ones included, and not the calls to charger(),
    // which may return without loading.
    int chargements = 0;
    QList<std::pair<bool, QString>> etats;
    // The banner's text at the moment each load began, which is the waiting message and can no
    // longer be read once the load has ended.
    QStringList bandeaux_pendant;

protected:
    // The count and the banner are taken before the body runs, because the body may throw or write
    // over the banner.
    void peupler(const Demande& d) override {
        ++chargements;
        bandeaux_pendant.append(bandeau->texte());
        corps_de_chargement(d);
    }
};

// A screen with its own texts.
class EcranAutresTextes : public EcranEssai {
    Q_OBJECT
public:
    using EcranEssai::EcranEssai;
    // Replaces the default said after an offline failure without a filter, while en_cours replaces
    // the text shown as the load runs.
    QString rien_en_memoire() const override { return QStringLiteral("Aucun élève en mémoire."); }
    QString en_cours() const override { return QStringLiteral("On cherche…"); }
};

class Ecran : public ::testing::Test {
protected:
    void SetUp() override {
        // The screen measures its loads on this clock, so a test makes a load last seconds without
        // waiting. It is set before any load.
        ecran.horloge = &horloge;
        QObject::connect(&ecran, &EcranMetier::reseau, &ecran, [this](bool en_ligne, const QString& detail) {
            ecran.etats.append({en_ligne, detail});
        });
    }

    // The load bodies written here send no request; the tests use the client for its ecole, which
    // is part of the demand.
    api::client::ClientApi client{QStringLiteral("http://127.0.0.1:9/api/v1")};
    capacites::Capacites capacites;
    soutien::HorlogeFactice horloge;
    // Declared last so that it is destroyed first: it holds pointers to the client, the capacites
    // and the clock above.
    EcranEssai ecran{&client, &capacites};
};

TEST_F(Ecran, le_cadre_tient_l_en_tete_le_bandeau_cache_et_un_corps_qui_defile) {
    EXPECT_EQ(ecran.entete->titre->text(), QStringLiteral("Essai"));
    // The screen is not shown here, so isVisible() would be false whatever the banner's state.
    // isHidden() reads the widget's own flag.
    EXPECT_TRUE(ecran.bandeau->isHidden());
    EXPECT_EQ(ecran.contenu->objectName(), QStringLiteral("CorpsEcran"));
    EXPECT_EQ(ecran.defilement->objectName(), QStringLiteral("Defilement"));
    EXPECT_TRUE(ecran.defilement->widgetResizable());
    EXPECT_EQ(ecran.defilement->widget(), ecran.contenu);
    const QMargins m = ecran.corps->contentsMargins();
    EXPECT_EQ(m, QMargins(32, 16, 32, 20));
    auto* racine = qobject_cast<QVBoxLayout*>(ecran.layout());
    ASSERT_NE(racine, nullptr);
    // The header and the body in the layout; the banner lies over the top of the body, so that
    // its messages move nothing.
    ASSERT_EQ(racine->count(), 2);
    EXPECT_EQ(racine->itemAt(0)->widget(), ecran.entete);
    EXPECT_EQ(racine->itemAt(1)->widget(), ecran.defilement);
    // The body takes the height left over by the header.
    EXPECT_EQ(racine->stretch(1), 1);
    EXPECT_EQ(ecran.bandeau->parentWidget(), &ecran);
    EXPECT_TRUE(surimpression::flotte(ecran.bandeau));
    // Nothing has been loaded, so no demand counts as served, and the file, the miroir and the
    // droits stay unset until someone provides them.
    EXPECT_FALSE(ecran.servi.has_value());
    EXPECT_EQ(ecran.file, nullptr);
    EXPECT_EQ(ecran.miroir, nullptr);
    EXPECT_FALSE(ecran.droits.has_value());
}

// Each failure of the load: the state told, the banner, its tone; nothing remembered.
TEST_F(Ecran, chaque_echec_du_chargement_a_son_bandeau_et_n_est_pas_retenu) {
    struct Cas {
        const char* nom;
        QString recherche;
        QString classe;
        // Throws the failure of the case from inside the load.
        std::function<void()> lever;
        QString bandeau;
        QString ton;
        // The reseau signals expected, in order. An empty list also marks the unexpected failures,
        // the ones that say nothing about the network and must be logged.
        QList<std::pair<bool, QString>> etats;
    };
    const QString absent = QStringLiteral("aucune donnée enregistrée");
    // Offline, the message depends on whether a filter was asked for: a class, or a search of at
    // least two characters once trimmed. "  é  " trims to one character and counts as no filter,
    // while " du " trims to two. A refusal by the server still means online, with no detail.
    const QList<Cas> cas = {
        {"hors ligne sans filtre",
         {},
         {},
         [] { throw HorsLigne(QStringLiteral("Aucune réponse.")); },
         ecran::RIEN_EN_MEMOIRE,
         QStringLiteral("alerte"),
         {{false, absent}}},
        {"hors ligne, un seul caractère une fois rogné",
         QStringLiteral("  é  "),
         {},
         [] { throw HorsLigne(QStringLiteral("Aucune réponse.")); },
         ecran::RIEN_EN_MEMOIRE,
         QStringLiteral("alerte"),
         {{false, absent}}},
        {"hors ligne, deux caractères",
         QStringLiteral(" du "),
         {},
         [] { throw HorsLigne(QStringLiteral("Aucune réponse.")); },
         ecran::RECHERCHE_HORS_LIGNE,
         QStringLiteral("alerte"),
         {{false, absent}}},
        {"hors ligne, une classe",
         {},
         QStringLiteral("c1"),
         [] { throw HorsLigne(QStringLiteral("Aucune réponse.")); },
         ecran::RECHERCHE_HORS_LIGNE,
         QStringLiteral("alerte"),
         {{false, absent}}},
        {"refus du serveur",
         {},
         {},
         [] { throw ErreurApi(403, QStringLiteral("Vous n'avez pas ce droit.")); },
         QStringLiteral("L'établissement a répondu : Vous n'avez pas ce droit."),
         QStringLiteral("erreur"),
         {{true, QString()}}},
        {"défaut imprévu",
         {},
         {},
         [] { throw std::runtime_error("index hors limites"); },
         QStringLiteral("Cet écran n'a pas pu s'afficher : runtime_error — index hors limites. Le détail est dans le "
                        "journal (Profil › Ouvrir le journal)."),
         QStringLiteral("erreur"),
         {}},
        {"défaut imprévu sans texte",
         {},
         {},
         [] { throw std::runtime_error(""); },
         QStringLiteral("Cet écran n'a pas pu s'afficher : runtime_error — . Le détail est dans le journal (Profil › "
                        "Ouvrir le journal)."),
         QStringLiteral("erreur"),
         {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // A new client and screen for every case, so that no demand served or banner left by one
        // case can affect the next.
        api::client::ClientApi client_du_cas(QStringLiteral("http://127.0.0.1:9/api/v1"));
        EcranEssai e(&client_du_cas, &capacites);
        QList<std::pair<bool, QString>> etats;
        QObject::connect(&e, &EcranMetier::reseau, &e, [&](bool en_ligne, const QString& detail) {
            etats.append({en_ligne, detail});
        });
        e.recherche = c.recherche;
        e.classe = c.classe;
        e.corps_de_chargement = [&](const Demande&) { c.lever(); };
        // Must exist before charger(), since it collects the lines logged during its lifetime.
        soutien::JournalCapture journal;
        e.charger();
        EXPECT_EQ(e.bandeau->texte(), c.bandeau);
        EXPECT_EQ(e.bandeau->ton, c.ton);
        EXPECT_FALSE(e.bandeau->isHidden());
        // The whole list is compared, so a state told twice would fail as well as a missing one.
        EXPECT_EQ(etats, c.etats);
        EXPECT_FALSE(e.servi.has_value());
        // The loading mark must fall even when the load throws, otherwise the next charger() would
        // return at once.
        EXPECT_FALSE(e.en_chargement());
        // Only the unexpected failure is logged, at error level, with the screen's class.
        const bool imprevu = c.etats.isEmpty();
        // Asserted, not expected, because first() below needs a line to read.
        ASSERT_EQ(journal.lignes().size(), imprevu ? 1 : 0);
        if (imprevu) {
            EXPECT_EQ(journal.niveaux().first(), QtCriticalMsg);
            EXPECT_TRUE(journal.lignes().first().startsWith(QStringLiteral("Chargement de l'écran EcranEssai")));
        }
        // The same demand loads again: a failure is never remembered.
        e.corps_de_chargement = [](const Demande&) {};
        // The demand is the one that just failed. Had it been remembered as served, the count
        // would stay at 1.
        e.charger();
        EXPECT_EQ(e.chargements, 2);
        EXPECT_TRUE(e.servi.has_value());
        EXPECT_TRUE(e.bandeau->isHidden());
    }
}

TEST_F(Ecran, un_ecran_peut_dire_autrement_l_attente_et_l_absence) {
    EcranAutresTextes e(&client, &capacites);
    e.corps_de_chargement = [](const Demande&) { throw HorsLigne(QStringLiteral("Aucune réponse.")); };
    e.charger();
    // The waiting text was in the banner while the load ran; the failure then replaced it with the
    // text for absence.
    EXPECT_EQ(e.bandeaux_pendant, QStringList{QStringLiteral("On cherche…")});
    EXPECT_EQ(e.bandeau->texte(), QStringLiteral("Aucun élève en mémoire."));
}

TEST_F(Ecran, une_demande_servie_ne_recharge_pas_et_une_autre_ecole_si) {
    ecran.charger();
    EXPECT_EQ(ecran.bandeaux_pendant, QStringList{ecran::EN_COURS});
    // Success removes the waiting message that the load itself had put up.
    EXPECT_TRUE(ecran.bandeau->isHidden());
    ASSERT_TRUE(ecran.servi.has_value());
    EXPECT_EQ(ecran.servi->ecole, QString());

    // A witness: if the next charger() loaded again, the waiting message would take the place of
    // this text.
    ecran.dire(QStringLiteral("Trois élèves sans classe."), QStringLiteral("info"));
    ecran.charger();
    EXPECT_EQ(ecran.chargements, 1);
    EXPECT_EQ(ecran.bandeau->texte(), QStringLiteral("Trois élèves sans classe."));

    // invalider() only forgets what was served, so the count stays at 1 until charger() is called.
    ecran.invalider();
    EXPECT_EQ(ecran.chargements, 1);
    ecran.charger();
    EXPECT_EQ(ecran.chargements, 2);
    // recharger() loads even though the same demand has just been served.
    ecran.recharger();
    EXPECT_EQ(ecran.chargements, 3);

    // The school belongs to the demand, so changing it is enough for charger() to load again
    // without invalider().
    client.ecole = QStringLiteral("ecole-2");
    ecran.charger();
    EXPECT_EQ(ecran.chargements, 4);
    EXPECT_EQ(ecran.servi->ecole, QStringLiteral("ecole-2"));
    // An empty school is the whole perimeter, as an unset one.
    client.ecole = QString();
    ecran.charger();
    client.ecole = QStringLiteral("");
    ecran.charger();
    EXPECT_EQ(ecran.chargements, 5);
}

TEST_F(Ecran, un_bandeau_ecrit_par_le_chargement_reste_apres_le_succes) {
    // Success clears the waiting message, but must leave alone a message that the load wrote in
    // its place.
    ecran.corps_de_chargement = [this](const Demande&) {
        ecran.dire(QStringLiteral("Liste d'hier."), QStringLiteral("alerte"));
    };
    ecran.charger();
    EXPECT_EQ(ecran.bandeau->texte(), QStringLiteral("Liste d'hier."));
    EXPECT_TRUE(ecran.servi.has_value());
}

TEST_F(Ecran, un_chargement_de_deux_secondes_laisse_une_ligne_au_journal) {
    struct Cas {
        qint64 duree_ms;
        QStringList lignes;
        bool echec;
    };
    // The limit is inclusive: 1999 ms logs nothing and 2000 ms logs a line. Seconds are rounded to
    // a tenth, so 3460 ms reads 3.5 s. A slow load that fails is reported as well.
    const QList<Cas> cas = {
        {1999, {}, false},
        {2000, {QStringLiteral("Écran lent : EcranEssai, 2.0 s.")}, false},
        {3460, {QStringLiteral("Écran lent : EcranEssai, 3.5 s.")}, false},
        {2500, {QStringLiteral("Écran lent : EcranEssai, 2.5 s.")}, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.duree_ms);
        ecran.corps_de_chargement = [&](const Demande&) {
            // Advances the fake clock inside the load, so the screen measures exactly this
            // duration.
            horloge.avancer(c.duree_ms);
            if (c.echec) throw HorsLigne(QStringLiteral("Aucune réponse."));
        };
        soutien::JournalCapture journal;
        // charger() would skip the cases after the first, as their demand has already been served.
        ecran.recharger();
        // The comparison is exact, so the last case also shows that being offline adds no line of
        // its own.
        EXPECT_EQ(journal.lignes(), c.lignes);
        if (!c.lignes.isEmpty()) {
            EXPECT_EQ(journal.niveaux().first(), QtWarningMsg);
        }
    }
}

TEST_F(Ecran, un_charger_pendant_le_chargement_revient_aussitot) {
    // Both calls made inside the load must return at once. A nested load would run this same body
    // again and recurse without end.
    ecran.corps_de_chargement = [this](const Demande&) {
        EXPECT_TRUE(ecran.en_chargement());
        ecran.charger();
        ecran.recharger();
    };
    ecran.charger();
    EXPECT_EQ(ecran.chargements, 1);
    EXPECT_FALSE(ecran.en_chargement());
    EXPECT_TRUE(ecran.servi.has_value());
}

// What is asked changes while a load runs: one more load after the current event, never inside.
TEST_F(Ecran, une_demande_changee_pendant_le_chargement_en_rattrape_un_seul) {
    ecran.corps_de_chargement = [this](const Demande& d) {
        // Only the load for the empty school changes the demand. The catch-up load finds ecole-2
        // and changes nothing, so the chain ends there.
        if (d.ecole.isEmpty()) client.ecole = QStringLiteral("ecole-2");
    };
    ecran.charger();
    EXPECT_EQ(ecran.chargements, 1);
    // What is remembered is the demand taken when the load began, not what the screen asks for
    // now; the difference between the two is what calls for a second load.
    EXPECT_EQ(ecran.servi->ecole, QString());
    // The catch-up load was posted, so it runs only once events are processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(ecran.chargements, 2);
    EXPECT_EQ(ecran.servi->ecole, QStringLiteral("ecole-2"));
    // The second load served the current demand, so nothing more is waiting.
    QCoreApplication::processEvents();
    EXPECT_EQ(ecran.chargements, 2);

    // After a failed load nothing is posted.
    ecran.corps_de_chargement = [this](const Demande&) {
        // The demand changes here too, as above, but the load then fails, and the count must stay
        // at 3 after events are processed.
        ecran.recherche = QStringLiteral("dupont");
        throw HorsLigne(QStringLiteral("Aucune réponse."));
    };
    ecran.recharger();
    EXPECT_EQ(ecran.chargements, 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(ecran.chargements, 3);
}

TEST_F(Ecran, dire_preciser_vider_et_discret) {
    ecran.dire(QStringLiteral("Attention."));
    // The tone used when the caller gives none.
    EXPECT_EQ(ecran.bandeau->ton, QStringLiteral("alerte"));
    EXPECT_FALSE(ecran.bandeau->isHidden());
    // An empty message hides the banner, and an empty precision hides the subtitle below in the
    // same way.
    ecran.dire(QString());
    EXPECT_TRUE(ecran.bandeau->isHidden());
    ecran.preciser(QStringLiteral("12 élèves"));
    EXPECT_FALSE(ecran.entete->sous_titre->isHidden());
    ecran.preciser(QString());
    EXPECT_TRUE(ecran.entete->sous_titre->isHidden());

    auto* rangee = new QVBoxLayout;
    ecran.corps->addLayout(rangee);
    // A QPointer turns null when its widget is destroyed, so the test can see the deletion without
    // touching freed memory.
    QPointer<QLabel> haut = new QLabel(QStringLiteral("a"));
    rangee->addWidget(haut);
    auto* imbriquee = new QHBoxLayout;
    QPointer<QLabel> dedans = new QLabel(QStringLiteral("b"));
    imbriquee->addWidget(dedans);
    rangee->addLayout(imbriquee);
    // The row now mixes a widget, a nested layout and a stretch, the three kinds of item that
    // vider() has to take out.
    rangee->addStretch(1);
    EcranMetier::vider(rangee);
    EXPECT_EQ(rangee->count(), 0);
    // A widget given to deleteLater() dies only when its DeferredDelete event is delivered. No
    // event loop runs here, so the delivery is forced.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(haut.isNull());
    EXPECT_TRUE(dedans.isNull());

    // The label is made without a parent, so the test owns it and must free it.
    std::unique_ptr<QLabel> etiquette(EcranMetier::discret(QStringLiteral("<b>Dupont</b>")));
    // Plain text, so that markup in a name shows as written instead of being interpreted.
    EXPECT_EQ(etiquette->textFormat(), Qt::PlainText);
    EXPECT_EQ(etiquette->property("role").toString(), QStringLiteral("discret"));
    EXPECT_TRUE(etiquette->wordWrap());
    EXPECT_EQ(etiquette->alignment(), Qt::AlignLeft | Qt::AlignTop);
}

// The optional signals are the base's: what a screen's class emits (here on a click of its
// buttons), a connection made on the base's member hears, and only that.
class EcranQuiEcrit : public EcranEssai {
    Q_OBJECT
public:
    EcranQuiEcrit(api::client::ClientApi* client_, const capacites::Capacites* capacites_)
        : EcranEssai(client_, capacites_) {
        // The content widget is the parent and frees both buttons, so the class keeps bare
        // pointers.
        bouton_file = new QPushButton(QStringLiteral("Effacer les refus"), contenu);
        bouton_eleves = new QPushButton(QStringLiteral("Élèves de 6A"), contenu);
        corps->addWidget(bouton_file);
        corps->addWidget(bouton_eleves);
        // The click is wired straight to the base's signal, with no slot between. The other button
        // needs a lambda, because its signal carries a resource name and a map of filters.
        connect(bouton_file, &QPushButton::clicked, this, &EcranMetier::file_changee);
        connect(bouton_eleves, &QPushButton::clicked, this, [this] {
            ouvrir_ressource(QStringLiteral("eleves"), QVariantMap{{QStringLiteral("classe"), QStringLiteral("6A")}});
        });
    }
    QPushButton* bouton_file;
    QPushButton* bouton_eleves;
};

TEST_F(Ecran, les_signaux_optionnels_sont_ceux_de_la_base) {
    EcranQuiEcrit e(&client, &capacites);
    e.resize(800, 600);
    // Shown at a real size so that the buttons are laid out before the simulated clicks.
    e.show();
    // The spies listen through the base type, as code that knows only EcranMetier would; a signal
    // redeclared in the derived class would not reach them.
    EcranMetier* base = &e;
    QSignalSpy files(base, &EcranMetier::file_changee);
    QSignalSpy ressources(base, &EcranMetier::ouvrir_ressource);
    QSignalSpy sorties(base, &EcranMetier::deconnexion);
    QSignalSpy entrees(base, &EcranMetier::ouvrir_entree);
    QTest::mouseClick(e.bouton_file, Qt::LeftButton);
    QTest::mouseClick(e.bouton_eleves, Qt::LeftButton);
    EXPECT_EQ(files.count(), 1);
    // Asserted because at(0) below reads the first emission, whose arguments are the resource and
    // then the filters.
    ASSERT_EQ(ressources.count(), 1);
    EXPECT_EQ(ressources.at(0).at(0).toString(), QStringLiteral("eleves"));
    EXPECT_EQ(ressources.at(0).at(1).toMap().value(QStringLiteral("classe")).toString(), QStringLiteral("6A"));
    // These two signals are not emitted by either button, so a spy hearing one would mean crossed
    // connections.
    EXPECT_EQ(sorties.count(), 0);
    EXPECT_EQ(entrees.count(), 0);
    // The name is that of the object's own class, not of the base that defines the method; the
    // journal lines checked above name the screen in the same way.
    EXPECT_EQ(e.nom_de_classe(), QStringLiteral("EcranQuiEcrit"));
}

}  // namespace

#include "ecran.moc"
