/*
 * Keeps three dependent choosers in step: choosing a class reads its subjects and periods again,
 * refills the two other choosers and tells the owner once. The chosen objects are found by
 * position, so each list and its chooser must hold the same items in the same order. A single
 * flag, en_cours_, mutes the choosers' own signals during a refill. The layout is computed again
 * after each refill and at each resize, but moves the widgets only when the number of rows
 * changes.
 */
#include "ui/enseignant/trio.h"

#include "socle/erreurs.h"
#include "ui/kit/selecteur.h"

#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>

namespace trio {

namespace {

QLabel* etiquette(const QString& texte, QWidget* parent) {
    auto* l = new QLabel(texte, parent);
    l->setProperty("role", QStringLiteral("discret"));
    return l;
}

// A Selecteur is also a QComboBox, so it is tested first to use its own sizing; both branches ask
// for 10.
void dimensionner(QComboBox* choix) {
    if (auto* selecteur = qobject_cast<selecteur::Selecteur*>(choix)) {
        selecteur->au_contenu(10);
        return;
    }
    choix->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    choix->setMinimumContentsLength(10);
}

// A chooser with nothing selected has index -1, which gives no value instead of reading outside
// the list.
template <class T> std::optional<T> a_l_index(const QList<T>& liste, int index) {
    if (index < 0 || index >= liste.size()) return std::nullopt;
    return liste.at(index);
}

}  // namespace

Trio::Trio(QWidget* parent)
    : QWidget(parent),
      choix_classe(new selecteur::Selecteur(this, QStringLiteral("Classe…"))),
      choix_matiere(new selecteur::Selecteur(this, QStringLiteral("Matière…"))),
      choix_periode(new QComboBox(this)) {
    _grille = new QGridLayout(this);
    _grille->setContentsMargins(0, 0, 0, 0);
    _grille->setHorizontalSpacing(10);
    _grille->setVerticalSpacing(8);
    _etiquettes[0] = etiquette(QStringLiteral("Classe"), this);
    _etiquettes[1] = etiquette(QStringLiteral("Matière"), this);
    _etiquettes[2] = etiquette(QStringLiteral("Période"), this);
    // The casts give the braced list a single element type, without which it cannot be deduced.
    for (QComboBox* c : {static_cast<QComboBox*>(choix_classe), static_cast<QComboBox*>(choix_matiere), choix_periode})
        dimensionner(c);
    _disposer();
    connect(choix_classe, &QComboBox::currentIndexChanged, this, [this] { _sur_classe(); });
    connect(choix_matiere, &QComboBox::currentIndexChanged, this, [this] { _sur_changement(); });
    connect(choix_periode, &QComboBox::currentIndexChanged, this, [this] { _sur_changement(); });
}

void Trio::peupler(api::client::ClientApi* client_, cache::Cache* cache_,
                   const QList<api::enseignant::Classe>& classes_) {
    client = client_;
    cache = cache_;
    // Filled again (F5, a reload), the bar stays on the class, subject and period chosen.
    const auto choisi = [](const QComboBox* c) {
        return c->currentIndex() >= 0 ? c->currentData().toString() : QString();
    };
    // Read before the choosers are cleared, since clearing them loses the current choice.
    const QString classe_choisie = choisi(choix_classe);
    matiere_gardee_ = choisi(choix_matiere);
    periode_gardee_ = choisi(choix_periode);
    classes = classes_;
    // Clearing a chooser and adding its first item both move its index; the flag keeps these moves
    // from reading the server for a half-filled list.
    en_cours_ = true;
    choix_classe->clear();
    for (const auto& c : classes) choix_classe->addItem(c.nom + QStringLiteral(" · ") + c.ecole, c.identifiant);
    en_cours_ = false;
    if (!classes.isEmpty()) {
        const int rang = classe_choisie.isEmpty() ? -1 : choix_classe->findData(classe_choisie);
        en_cours_ = true;
        choix_classe->setCurrentIndex(rang < 0 ? 0 : rang);
        en_cours_ = false;
        // Called by hand, because the index was set while signals were muted.
        _sur_classe();
        return;
    }
    matiere_gardee_.clear();
    periode_gardee_.clear();
    en_cours_ = true;
    matieres.clear();
    periodes.clear();
    choix_matiere->clear();
    choix_periode->clear();
    en_cours_ = false;
    Q_EMIT change();
}

// Refills the subjects and periods of the class chosen, then emits change once. Nothing happens
// without a class or a client.
void Trio::_sur_classe() {
    if (en_cours_) return;
    const auto c = classe();
    if (!c || !client) return;
    en_cours_ = true;
    try {
        matieres = api::enseignant::matieres_de(*client, *c, cache).first;
        periodes = api::enseignant::periodes_de(*client, *c, cache).first;
    } catch (const HorsLigne&) {
        // Both lists are emptied even if the subjects had been read, so subjects are not offered
        // without their periods.
        matieres.clear();
        periodes.clear();
    } catch (const ErreurApi&) {
        matieres.clear();
        periodes.clear();
    } catch (...) {
        // Lowered before the exception leaves, or the bar would ignore all later choices.
        en_cours_ = false;
        throw;
    }
    choix_matiere->clear();
    for (const auto& m : matieres) choix_matiere->addItem(m.nom, m.identifiant);
    if (!matieres.isEmpty()) {
        const int gardee = matiere_gardee_.isEmpty() ? -1 : choix_matiere->findData(matiere_gardee_);
        choix_matiere->setCurrentIndex(gardee < 0 ? 0 : gardee);
    }
    choix_periode->clear();
    int active = -1;
    for (int i = 0; i < periodes.size(); ++i) {
        const auto& p = periodes.at(i);
        choix_periode->addItem(p.active ? p.nom + EN_COURS : p.nom, p.identifiant);
        if (p.active && active < 0) active = i;
    }
    // A kept period wins over the active one. With T1, T2 (active) and T3, active is 1; if T1 was
    // kept it becomes 0. With neither, the first period is taken.
    if (const int gardee = periode_gardee_.isEmpty() ? -1 : choix_periode->findData(periode_gardee_); gardee >= 0)
        active = gardee;
    if (!periodes.isEmpty()) choix_periode->setCurrentIndex(active < 0 ? 0 : active);
    // A class chosen by the person starts on its first subject and its active period.
    matiere_gardee_.clear();
    periode_gardee_.clear();
    en_cours_ = false;
    // New texts can change the wanted widths, so the rows are settled before the owner is told.
    _disposer();
    Q_EMIT change();
}

void Trio::resizeEvent(QResizeEvent* evenement) {
    QWidget::resizeEvent(evenement);
    _disposer();
}

void Trio::_disposer() {
    QWidget* choix[3] = {choix_classe, choix_matiere, choix_periode};
    // Six columns on one row leave five gaps: with a spacing of 10, 50 pixels are added to the six
    // wanted widths.
    int voulue = 5 * _grille->horizontalSpacing();
    for (int i = 0; i < 3; ++i) voulue += _etiquettes[i]->sizeHint().width() + choix[i]->sizeHint().width();
    const bool deux = width() < voulue;
    // The first call must pass even for one row, because _sur_deux_rangees starts false and would
    // look already settled.
    if (_dispose_une_fois && deux == _sur_deux_rangees) return;
    _dispose_une_fois = true;
    _sur_deux_rangees = deux;
    for (int i = 0; i < 3; ++i) {
        _grille->removeWidget(_etiquettes[i]);
        _grille->removeWidget(choix[i]);
    }
    // Stretches outlive the widgets: column 5, stretched on one row, would keep taking width once
    // there are two.
    for (int c = 0; c < 6; ++c) _grille->setColumnStretch(c, 0);
    if (!deux) {
        for (int i = 0; i < 3; ++i) {
            _grille->addWidget(_etiquettes[i], 0, 2 * i);
            _grille->addWidget(choix[i], 0, 2 * i + 1);
            _grille->setColumnStretch(2 * i + 1, 1);
        }
        return;
    }
    // The class, the longest text, alone on the first row; the subject and the period below.
    _grille->addWidget(_etiquettes[0], 0, 0);
    _grille->addWidget(choix[0], 0, 1, 1, 3);
    _grille->addWidget(_etiquettes[1], 1, 0);
    _grille->addWidget(choix[1], 1, 1);
    _grille->addWidget(_etiquettes[2], 1, 2);
    _grille->addWidget(choix[2], 1, 3);
    _grille->setColumnStretch(1, 1);
    _grille->setColumnStretch(3, 1);
}

void Trio::_sur_changement() {
    if (!en_cours_) Q_EMIT change();
}

std::optional<api::enseignant::Classe> Trio::classe() const { return a_l_index(classes, choix_classe->currentIndex()); }

std::optional<api::enseignant::Matiere> Trio::matiere() const {
    return a_l_index(matieres, choix_matiere->currentIndex());
}

std::optional<api::enseignant::Periode> Trio::periode() const {
    return a_l_index(periodes, choix_periode->currentIndex());
}

std::tuple<std::optional<api::enseignant::Classe>, std::optional<api::enseignant::Matiere>,
           std::optional<api::enseignant::Periode>>
Trio::courant() const {
    return {classe(), matiere(), periode()};
}

}  // namespace trio
