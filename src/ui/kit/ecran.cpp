#include "ui/kit/ecran.h"

#include "api/client.h"
#include "socle/erreurs.h"
#include "socle/horloge.h"
#include "stockage/journal.h"
#include "ui/kit/fuseau_ecole.h"
#include "ui/kit/surimpression.h"
#include "ui/kit/widgets.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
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
    // The banner lies over the header's title: its messages come and go without moving the page,
    // and cover none of its controls.
    surimpression::poser_sur(bandeau, entete);
    defilement->viewport()->installEventFilter(this);
    contenu->installEventFilter(this);
    // The control that takes the keyboard comes into view whole, wherever the focus came from (the
    // scroll area itself follows only a Tab pressed inside it, and only to the control's focus
    // mark); one taller than the body is left where it is.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* maintenant) {
        if (!maintenant || !contenu->isAncestorOf(maintenant)) return;
        const QRect r(maintenant->mapTo(contenu, QPoint(0, 0)), maintenant->size());
        if (r.height() > defilement->viewport()->height()) return;
        defilement->ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + 1, r.height() / 2 + 1);
    });
}

// The screen no longer follows the keyboard once it goes: its children leave after this body and
// may hand the focus on meanwhile.
EcranMetier::~EcranMetier() { disconnect(qApp, &QApplication::focusChanged, this, nullptr); }

Demande EcranMetier::demande() const {
    if (!client) return {};
    return perimetre::demande(*client);
}

QString phrase_du_defaut(const journal::Defaut& defaut) {
    return QStringLiteral("Cet écran n'a pas pu s'afficher : ") + defaut.type + QStringLiteral(" — ") + defaut.message +
           QStringLiteral(". Le détail est dans le journal (Profil › Ouvrir le journal).");
}

bool EcranMetier::relire_la_page() {
    recharger();
    return true;
}

bool EcranMetier::executer_commande(const QString&) { return false; }

QString EcranMetier::nom_de_classe() const { return nom_court(typeid(*this).name()); }

void EcranMetier::charger() {
    // The school's day every screen reads is that of the school the workstation shows now.
    fuseau_ecole::poser(miroir, cache, client, capacites);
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
        dire(phrase_du_defaut(defaut), QStringLiteral("erreur"));
        return;
    }
    if (bandeau->texte() == attente) dire(QString());
    servi = d;
}

void EcranMetier::dire(const QString& texte, const QString& ton) { bandeau->poser(texte, ton); }

void EcranMetier::preciser(const QString& texte) { entete->preciser(texte); }

void EcranMetier::vider(QBoxLayout* rangee) { widgets::vider_disposition(rangee); }

// ---- What comes first on a short screen -----------------------------------------------------

namespace {

// The left edge of the workspace's floating button, from the right edge of the screen it floats
// over, and the gap kept beside it.
constexpr int BOUTON_FLOTTANT_DEPUIS_LA_DROITE = 24 + 52;
constexpr int ECART_DU_BOUTON = 8;

// The spacing of the layout that holds `w`, 0 when none.
int ecart_de(const QWidget* w) {
    const QWidget* hote = w->parentWidget();
    const QLayout* d = hote ? hote->layout() : nullptr;
    return d ? std::max(0, d->spacing()) : 0;
}

// Lays out, from `haut` down, every layout between `haut` and `w`: what is read of `w`'s place is
// where it is now drawn.
void activer_jusqu_a(const QWidget* w, QWidget* haut) {
    QList<QWidget*> chaine;
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        chaine.prepend(p);
        if (p == haut) break;
    }
    for (QWidget* p : std::as_const(chaine))
        if (QLayout* d = p->layout()) d->activate();
}

// The widgets of `racine` (itself included) that Tab reaches, in the order Tab reaches them.
QList<QWidget*> focalisables(QWidget* racine) {
    QList<QWidget*> r;
    QWidget* depart = racine->window();
    QWidget* w = depart;
    do {
        if ((w == racine || racine->isAncestorOf(w)) && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() &&
            w->isVisibleTo(racine->window()) && w->isEnabled())
            r << w;
        w = w->nextInFocusChain();
    } while (w && w != depart);
    return r;
}

}  // namespace

void EcranMetier::poser_tableau_principal(QAbstractItemView* tableau) {
    if (tableau_principal_ == tableau) return;
    tableau_principal_ = tableau;
    plancher_pose_ = -1;
    minimum_propre_ = 0;
    if (!tableau) return;
    tableau->installEventFilter(this);
    auto suivre = [this, tableau] {
        if (QItemSelectionModel* s = tableau->selectionModel())
            connect(s, &QItemSelectionModel::currentChanged, this, [this, tableau] {
                if (tableau_principal_ == tableau && tableau->hasFocus())
                    QTimer::singleShot(0, this, [this] { _montrer_la_ligne_courante(); });
            });
    };
    suivre();
    _plus_tard();
}

void EcranMetier::poser_vue_d_ensemble(QWidget* zone, QAbstractButton* bouton, std::optional<bool> choisie,
                                       bool ouverte, int hauteur) {
    if (!zone) return;
    vues_.append({zone, bouton, choisie, ouverte, hauteur, {}});
    if (bouton) {
        // A press is the person's choice (a key that presses the button too); a toggle by the
        // height rule is not.
        connect(bouton, &QAbstractButton::clicked, this, [this, zone](bool coche) {
            if (pliage_automatique_) return;
            for (Repliable& v : vues_)
                if (v.zone == zone) v.choisie = coche;
        });
    }
    _plus_tard();
}

bool EcranMetier::eventFilter(QObject* objet, QEvent* evenement) {
    const QEvent::Type type = evenement->type();
    if (objet == defilement->viewport() && type == QEvent::Resize) {
        _plus_tard();
    } else if (objet == contenu && (type == QEvent::LayoutRequest || type == QEvent::Resize)) {
        _plus_tard();
    } else if (tableau_principal_ && objet == tableau_principal_) {
        if (type == QEvent::FocusIn) QTimer::singleShot(0, this, [this] { _montrer_la_ligne_courante(); });
        if (type == QEvent::Show || type == QEvent::Resize) _plus_tard();
    }
    return QWidget::eventFilter(objet, evenement);
}

void EcranMetier::showEvent(QShowEvent* evenement) {
    QWidget::showEvent(evenement);
    _plus_tard();
}

void EcranMetier::_plus_tard() {
    if (reglage_prevu_ || (!tableau_principal_ && vues_.isEmpty())) return;
    reglage_prevu_ = true;
    QTimer::singleShot(0, this, [this] { _regler_la_hauteur(); });
}

void EcranMetier::_regler_la_hauteur() {
    reglage_prevu_ = false;

    QAbstractItemView* t = tableau_principal_;
    if (!t) return;
    // The table's floor: its header, its first rows, its frame and the bar it scrolls sideways with.
    int ligne = t->sizeHintForRow(0);
    int entete = 0;
    if (auto* vue = qobject_cast<QTableView*>(t)) {
        ligne = vue->verticalHeader()->defaultSectionSize();
        if (!vue->horizontalHeader()->isHidden())
            entete = std::max(vue->horizontalHeader()->height(), vue->horizontalHeader()->sizeHint().height());
    }
    if (ligne <= 0) ligne = 34;
    int plancher = entete + LIGNES_EN_VUE * ligne + 2 * t->frameWidth();
    if (t->horizontalScrollBar()->isVisible()) plancher += t->horizontalScrollBar()->height();
    // What must show on the first screen is these rows, whatever floor the table keeps.
    const int premiers = plancher;
    // A screen that sized its table itself (every row shown, the body scrolling) keeps its own,
    // when higher.
    if (t->minimumHeight() != plancher_pose_) minimum_propre_ = t->minimumHeight();
    plancher = std::max(plancher, minimum_propre_);
    plancher_pose_ = plancher;
    if (t->minimumHeight() != plancher) t->setMinimumHeight(plancher);
    // Its right edge (or that of the block of the body that holds it, a splitter say) stops short
    // of the floating button.
    if (isVisible() && t->isVisible()) {
        QWidget* bloc = t;
        while (bloc->parentWidget() && bloc->parentWidget() != contenu) bloc = bloc->parentWidget();
        if (bloc->parentWidget() != contenu) bloc = t;
        const int gauche = bloc->mapTo(this, QPoint(0, 0)).x();
        const int limite = width() - BOUTON_FLOTTANT_DEPUIS_LA_DROITE - ECART_DU_BOUTON - gauche;
        if (limite > 0 && bloc->maximumWidth() != limite) bloc->setMaximumWidth(limite);
    }
    if (vues_.isEmpty() || !isVisible() || !t->isVisible()) return;
    activer_jusqu_a(t, contenu);
    const int vue = defilement->viewport()->height();
    const int sommet = t->mapTo(contenu, QPoint(0, 0)).y();
    // The table's top without the overviews shown above it.
    int sommet_sans = sommet;
    for (Repliable& v : vues_) {
        if (!v.zone->isVisibleTo(contenu)) continue;
        v.hauteur = v.zone->height();
        if (v.zone->mapTo(contenu, QPoint(0, 0)).y() < sommet) sommet_sans -= v.hauteur + ecart_de(v.zone);
    }
    // Then each overview in turn, while the table's first rows still show below it. Of those that
    // have no button, once one goes below the table the next ones follow it: they keep their order.
    int haut = sommet_sans;
    bool sans_bouton_dessous = false;
    for (int i = 0; i < vues_.size(); ++i) {
        Repliable& v = vues_[i];
        const int h = v.zone->isVisibleTo(contenu) ? v.hauteur : std::max(v.hauteur, v.zone->sizeHint().height());
        bool tient = haut + h + ecart_de(v.zone) + premiers <= vue;
        if (!v.bouton) {
            // No button: on a short screen the overview goes below the table, back above it otherwise.
            if (v.zone->isHidden()) continue;
            tient = tient && !sans_bouton_dessous;
            sans_bouton_dessous = !tient;
            QWidget* hote = v.zone->parentWidget();
            auto* boite = hote ? qobject_cast<QBoxLayout*>(hote->layout()) : nullptr;
            QWidget* bloc = t;
            while (bloc && bloc->parentWidget() != hote) bloc = bloc->parentWidget();
            if (!boite || !bloc) continue;
            const int rang_zone = boite->indexOf(v.zone);
            const int rang_bloc = boite->indexOf(bloc);
            if (rang_zone < 0 || rang_bloc < 0) continue;
            const bool dessous = rang_zone > rang_bloc;
            if (tient) haut += h + ecart_de(v.zone);
            if (tient != dessous) continue;
            _placer(i, boite, bloc, !tient);
            continue;
        }
        // A button turned since the rule last set it is a person's choice, even while his press
        // is still drawing what it shows (its click told after): the rule never undoes it.
        if (!v.choisie && v.laissee && *v.laissee != v.bouton->isChecked()) v.choisie = v.bouton->isChecked();
        const bool voulue = v.choisie ? *v.choisie : v.ouverte && tient;
        if (voulue) haut += h + ecart_de(v.zone);
        if (v.choisie || v.bouton->isChecked() == voulue) {
            v.laissee = v.bouton->isChecked();
            continue;
        }
        pliage_automatique_ = true;
        v.bouton->setChecked(voulue);
        pliage_automatique_ = false;
        v.laissee = voulue;
    }
}

void EcranMetier::_placer(int rang, QBoxLayout* boite, QWidget* bloc, bool dessous) {
    Repliable& v = vues_[rang];
    const auto est_une_vue = [this](const QObject* o, int avant) {
        for (int i = 0; i < avant; ++i)
            if (vues_[i].zone == o) return true;
        return false;
    };
    // Its own place, read once, before anything moved: what follows it that is no overview.
    if (!v.suivant_lu) {
        v.suivant_lu = true;
        for (int i = boite->indexOf(v.zone) + 1; i < boite->count(); ++i) {
            QLayoutItem* item = boite->itemAt(i);
            QObject* o = item->widget() ? static_cast<QObject*>(item->widget()) : item->layout();
            if (!o || est_une_vue(o, static_cast<int>(vues_.size()))) continue;
            v.suivant = o;
            break;
        }
    }
    const int etirement = boite->stretch(boite->indexOf(v.zone));
    boite->removeWidget(v.zone);
    int ici = boite->indexOf(bloc);
    if (dessous) {
        // After the table's block and the overviews given before this one that went there already.
        ++ici;
        while (ici < boite->count() && est_une_vue(boite->itemAt(ici)->widget(), rang)) ++ici;
    } else {
        for (int i = 0; v.suivant && i < boite->count(); ++i) {
            QLayoutItem* item = boite->itemAt(i);
            if (item->widget() == v.suivant || item->layout() == v.suivant) {
                if (i <= ici) ici = i;
                break;
            }
        }
    }
    boite->insertWidget(ici, v.zone, etirement);
    // Tab follows what the eye reads: the table's block before an overview below it, after one above.
    const QList<QWidget*> de_la_vue = focalisables(v.zone);
    const QList<QWidget*> du_bloc = focalisables(bloc);
    if (de_la_vue.isEmpty() || du_bloc.isEmpty()) return;
    const QList<QWidget*>& premiers = dessous ? du_bloc : de_la_vue;
    const QList<QWidget*>& suivants = dessous ? de_la_vue : du_bloc;
    QWidget* avant = premiers.last();
    for (QWidget* w : suivants) {
        QWidget::setTabOrder(avant, w);
        avant = w;
    }
}

void EcranMetier::_montrer_la_ligne_courante() {
    QAbstractItemView* t = tableau_principal_;
    // Asked when the table took the keyboard: a Tab that went on since leaves the body where it went.
    if (!t || !t->isVisible() || !t->hasFocus()) return;
    const QModelIndex courant = t->currentIndex();
    QRect rangee = courant.isValid() ? t->visualRect(courant) : QRect();
    if (rangee.isEmpty()) rangee = QRect(0, 0, 1, t->sizeHintForRow(0) > 0 ? t->sizeHintForRow(0) : 34);
    // The row and the table's header above it, but no sideways move of the body.
    const QPoint haut_table = t->mapTo(contenu, QPoint(0, 0));
    const QPoint ligne = t->viewport()->mapTo(contenu, rangee.topLeft());
    const int haut = std::min(haut_table.y(), ligne.y());
    const int bas = ligne.y() + rangee.height();
    QScrollBar* barre = defilement->verticalScrollBar();
    const int vue = defilement->viewport()->height();
    const int debut = barre->value();
    int valeur = debut;
    if (bas - valeur > vue) valeur = bas - vue + 4;
    if (ligne.y() < valeur) valeur = ligne.y() - 4;
    // The header too, when the row leaves room for it.
    if (haut < valeur && bas - haut <= vue) valeur = haut;
    if (valeur != debut) barre->setValue(valeur);
}

QLabel* EcranMetier::discret(const QString& texte) {
    auto* etiquette = new QLabel(texte);
    etiquette->setTextFormat(Qt::PlainText);
    etiquette->setProperty("role", QStringLiteral("discret"));
    etiquette->setWordWrap(true);
    etiquette->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return etiquette;
}

}  // namespace ecran
