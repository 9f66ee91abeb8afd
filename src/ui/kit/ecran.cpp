#include "ui/kit/ecran.h"

#include "api/client.h"
#include "socle/erreurs.h"
#include "socle/horloge.h"
#include "stockage/journal.h"
#include "ui/kit/surimpression.h"
#include "ui/kit/widgets.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMetaMethod>
#include <QMetaObject>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace ecran {

namespace {

// The class name without its namespaces.
QString nom_court(const char* brut) {
    int etat = 0;
    char* clair = abi::__cxa_demangle(brut, nullptr, nullptr, &etat);
    QString nom = QString::fromLatin1(etat == 0 && clair ? clair : brut);
    std::free(clair);
    const qsizetype fin = nom.indexOf(QLatin1Char('<'));
    const qsizetype deux_points = nom.lastIndexOf(QStringLiteral("::"), fin < 0 ? -1 : fin);
    return deux_points < 0 ? nom : nom.mid(deux_points + 2);
}

}  // namespace

EcranMetier::EcranMetier(const QString& titre, api::client::ClientApi* client_, const capacites::Capacites* capacites_,
                         cache::Cache* cache_, QWidget* parent)
    : QWidget(parent),
      client(client_),
      capacites(capacites_),
      cache(cache_),
      horloge(&horloge::systeme()),
      titre_(titre) {
    entete = new widgets::EnTetePage(titre_, QString(), this);
    bandeau = new widgets::Bandeau(QString(), QStringLiteral("alerte"), QString(), this);

    contenu = new QWidget;
    contenu->setObjectName(QStringLiteral("CorpsEcran"));
    corps = new QVBoxLayout(contenu);
    corps->setContentsMargins(MARGES_CORPS[0], MARGES_CORPS[1], MARGES_CORPS[2], MARGES_CORPS[3]);
    corps->setSpacing(14);

    defilement = new QScrollArea(this);
    defilement->setObjectName(QStringLiteral("Defilement"));
    defilement->setWidgetResizable(true);
    defilement->setFrameShape(QFrame::NoFrame);
    // The scroll area only carries the body: Tab goes to the controls inside, which it scrolls to.
    defilement->setFocusPolicy(Qt::NoFocus);
    defilement->setWidget(contenu);

    auto* racine = new QVBoxLayout(this);
    racine->setContentsMargins(0, 0, 0, 0);
    racine->setSpacing(0);
    racine->addWidget(entete);
    racine->addWidget(defilement, 1);
    // The banner lies over the top of the body: its messages come and go without moving the page.
    surimpression::poser_sur(bandeau, defilement);
}

EcranMetier::~EcranMetier() = default;

Demande EcranMetier::demande() const {
    if (!client) return {};
    return perimetre::demande(*client);
}

bool EcranMetier::relire_la_page() {
    recharger();
    return true;
}

bool EcranMetier::executer_commande(const QString&) { return false; }

bool EcranMetier::declare(const QString& signature) const {
    const QByteArray normale = QMetaObject::normalizedSignature(signature.toLatin1().constData());
    const int rang = metaObject()->indexOfSignal(normale.constData());
    return rang >= 0 && metaObject()->method(rang).methodType() == QMetaMethod::Signal;
}

QString EcranMetier::nom_de_classe() const { return nom_court(typeid(*this).name()); }

void EcranMetier::charger() {
    const Demande d = demande();
    if (servi && *servi == d) return;
    if (en_chargement_) return;
    en_chargement_ = true;
    const qint64 debut = horloge->monotone_ms();
    auto fin = [&] {
        en_chargement_ = false;
        const double duree = static_cast<double>(horloge->monotone_ms() - debut) / 1000.0;
        if (duree >= SEUIL_ECRAN_LENT_SECONDES)
            qCWarning(journal::mirevo_bureau()).noquote()
                << QStringLiteral("Écran lent : %1, %2 s.").arg(nom_de_classe(), QString::number(duree, 'f', 1));
    };
    try {
        _charger(d);
    } catch (...) {
        fin();
        throw;
    }
    fin();
    if (servi && *servi == d && demande() != d) {
        QTimer::singleShot(0, this, [this] {
            try {
                charger();
            } catch (...) {
                journal::erreur(journal::mirevo_bureau(),
                                QStringLiteral("Chargement de l'écran %1").arg(nom_de_classe()));
            }
        });
    }
}

void EcranMetier::recharger() {
    invalider();
    charger();
}

void EcranMetier::_charger(const Demande& d) {
    const QString attente = en_cours();
    dire(attente, QStringLiteral("info"));
    repaint();
    try {
        peupler(d);
    } catch (const HorsLigne&) {
        Q_EMIT reseau(false, AUCUNE_DONNEE);
        dire(d.filtree() ? recherche_hors_ligne() : rien_en_memoire(), QStringLiteral("alerte"));
        return;
    } catch (const ErreurApi& e) {
        Q_EMIT reseau(true, QString());
        dire(PREFIXE_REFUS + e.message(), QStringLiteral("erreur"));
        return;
    } catch (...) {
        const QString ligne = QStringLiteral("Chargement de l'écran %1").arg(nom_de_classe());
        const journal::Defaut defaut = journal::defaut_en_cours(ligne);
        journal::erreur(journal::mirevo_bureau(), ligne);
        dire(QStringLiteral("Cet écran n'a pas pu s'afficher : ") + defaut.type + QStringLiteral(" — ") +
                 defaut.message + QStringLiteral(". Le détail est dans le journal (Profil › Ouvrir le journal)."),
             QStringLiteral("erreur"));
        return;
    }
    if (bandeau->texte() == attente) dire(QString());
    servi = d;
}

void EcranMetier::dire(const QString& texte, const QString& ton) { bandeau->poser(texte, ton); }

void EcranMetier::preciser(const QString& texte) { entete->preciser(texte); }

void EcranMetier::vider(QBoxLayout* rangee) { widgets::vider_disposition(rangee); }

QLabel* EcranMetier::discret(const QString& texte) {
    auto* etiquette = new QLabel(texte);
    etiquette->setTextFormat(Qt::PlainText);
    etiquette->setProperty("role", QStringLiteral("discret"));
    etiquette->setWordWrap(true);
    etiquette->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return etiquette;
}

}  // namespace ecran
