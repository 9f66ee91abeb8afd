// CTest label: rien_perdu
// A question asked while a busy scope is open takes the keyboard and the mouse: the roll call with
// a status marked, F5 (whose « Actualisation… » scope is still open when the roll call asks), the
// question answered by Return, Escape, Tab and Return, or a click on either button; each answer
// closes the question and does what it says. The same for a question asked straight inside a busy
// scope, a wait's local loop and a work with an « Annuler ».
#include "ui/enseignant/rien_perdu_banc.h"

#include "soutien/gestes_cadre.h"
#include "soutien/jours_de_classe.h"
#include "soutien/soutien.h"
#include "ui/cadre/espace.h"
#include "ui/kit/occupation.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <optional>

namespace {

using rien_perdu::attendre;

soutien::HorlogeFactice& horloge_de_classe() {
    static soutien::HorlogeFactice horloge;
    return horloge;
}

// The roll call opened from the panel on a day with lessons, its classes and pupils read.
appel::EcranAppel* ouvrir_l_appel(parcours::PosteEnseignant& poste) {
    horloge_de_classe().poser(
        QDateTime(soutien::caler_sur_un_jour_de_classe(poste.instance), QTime(10, 0)).toMSecsSinceEpoch());
    espace::Espace& e = *poste.espace;
    for (const QString& code : e.codes_des_ecrans) e.ecran_de(code);
    for (ecran::EcranMetier* ecran : e.findChildren<ecran::EcranMetier*>()) ecran->horloge = &horloge_de_classe();
    if (!parcours::ouvrir_le_code(e, QStringLiteral("appel"))) return nullptr;
    auto* ecran = qobject_cast<appel::EcranAppel*>(e.pages->currentWidget());
    if (!ecran) return nullptr;
    if (!attendre([&] { return ecran->choix_classe_->count() >= 1 && ecran->tableau->rowCount() >= 2; }))
        return nullptr;
    return ecran;
}

struct Reponse {
    const char* nom;
    rien_perdu::Geste geste;
    bool actualise;  // the roll call is read again (the mark dropped); otherwise everything stays
};

}  // namespace

TEST(QuestionSousLeVoile, F5SurUnAppelMarqueSeRepondAuClavierEtALaSouris) {
    parcours::PosteEnseignant poste;
    appel::EcranAppel* ecran = ouvrir_l_appel(poste);
    ASSERT_NE(ecran, nullptr);
    const QString classe = ecran->classe()->identifiant;
    const Reponse reponses[] = {
        // The safe button holds the keyboard: Return and Space keep the marks.
        {"Entrée", rien_perdu::touches({Qt::Key_Return}), false},
        {"Espace", rien_perdu::touches({Qt::Key_Space}), false},
        {"Échap", rien_perdu::touches({Qt::Key_Escape}), false},
        {"clic sur Annuler", rien_perdu::clic(QStringLiteral("Annuler")), false},
        {"Tab puis Entrée", rien_perdu::touches({Qt::Key_Tab, Qt::Key_Return}), true},
        {"clic sur Actualiser sans clôturer", rien_perdu::clic(QStringLiteral("Actualiser sans clôturer")), true},
    };
    for (const Reponse& r : reponses) {
        SCOPED_TRACE(r.nom);
        rien_perdu::Questions questions;
        questions.geste = r.geste;
        if (rien_perdu::statut(*ecran, 0) != QStringLiteral("absent")) {
            ASSERT_TRUE(rien_perdu::marquer(*ecran, 0, 2));
        }
        ASSERT_EQ(rien_perdu::statut(*ecran, 0), QStringLiteral("absent"));
        soutien::presser(*poste.espace, Qt::Key_F5);
        ASSERT_TRUE(attendre([&] { return questions.posees == 1; }, 10000));
        // The answer reached the question, which closed.
        EXPECT_EQ(questions.avalees, 0);
        EXPECT_TRUE(questions.textes.value(0).contains(QStringLiteral("ne sont pas clôturés")))
            << questions.textes.value(0).toStdString();
        if (r.actualise) {
            EXPECT_TRUE(attendre([&] { return rien_perdu::statut(*ecran, 0) == QStringLiteral("present"); }));
        } else {
            QApplication::processEvents();
            EXPECT_EQ(rien_perdu::statut(*ecran, 0), QStringLiteral("absent"));
        }
        EXPECT_EQ(ecran->classe()->identifiant, classe);
        // The window takes the keyboard again once the question is gone: no busy scope is left.
        EXPECT_EQ(occupation::profondeur(), 0);
        EXPECT_FALSE(occupation::en_cession());
    }
}

// The question asked from inside each kind of busy scope the window opens, answered by Return on
// its default button and by a click: it closes and gives its answer.
TEST(QuestionSousLeVoile, ChaquePorteeCedeALaQuestion) {
    QWidget fenetre;
    fenetre.resize(800, 600);
    soutien::montrer(fenetre);
    enum class Portee { occupation, occupation_differee, attente, travail_ici };
    struct Cas {
        Portee portee;
        rien_perdu::Geste geste;
        bool confirme;
    };
    const Cas cas[] = {
        {Portee::occupation, rien_perdu::touches({Qt::Key_Return}), true},
        {Portee::occupation, rien_perdu::clic(QStringLiteral("Annuler")), false},
        {Portee::occupation_differee, rien_perdu::touches({Qt::Key_Return}), true},
        {Portee::occupation_differee, rien_perdu::clic(QStringLiteral("Oui")), true},
        {Portee::attente, rien_perdu::clic(QStringLiteral("Oui")), true},
        {Portee::attente, rien_perdu::touches({Qt::Key_Escape}), false},
        {Portee::travail_ici, rien_perdu::touches({Qt::Key_Return}), true},
        {Portee::travail_ici, rien_perdu::clic(QStringLiteral("Annuler")), false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(int(c.portee));
        rien_perdu::Questions questions;
        questions.geste = c.geste;
        std::optional<bool> reponse;
        // "Oui" is the default button (role principal): Return confirms.
        const auto demander = [&] {
            reponse = modale::confirmer(&fenetre, QStringLiteral("Question"), QStringLiteral("Continuer ?"),
                                        QStringLiteral("Oui"), QStringLiteral("principal"));
        };
        switch (c.portee) {
        case Portee::occupation: occupation::occupe(&fenetre, QStringLiteral("Actualisation…"), demander); break;
        case Portee::occupation_differee:
            // Asked from a zero-time timer that falls due while the scope takes its queued input.
            occupation::occupe(&fenetre, QStringLiteral("Actualisation…"),
                               [&] { QTimer::singleShot(0, &fenetre, demander); });
            attendre([&] { return reponse.has_value(); }, 5000);
            break;
        case Portee::attente: {
            // A request under way (on its worker) while the window thread turns the wait's loop,
            // in which a queued call asks; the request ends once the question is answered.
            std::atomic<bool> repondu{false};
            occupation::attendre([&] {
                QMetaObject::invokeMethod(
                    &fenetre,
                    [&] {
                        demander();
                        repondu.store(true);
                    },
                    Qt::QueuedConnection);
                QDeadlineTimer limite(20000);
                while (!repondu.load() && !limite.hasExpired()) QThread::msleep(5);
            });
            break;
        }
        case Portee::travail_ici:
            occupation::travailler_ici(&fenetre, QStringLiteral("Import…"),
                                       [&](occupation::Avancement&) { demander(); });
            break;
        }
        ASSERT_TRUE(reponse.has_value());
        EXPECT_EQ(questions.posees, 1);
        EXPECT_EQ(questions.avalees, 0);
        EXPECT_EQ(*reponse, c.confirme);
        EXPECT_EQ(occupation::profondeur(), 0);
    }
}
