#include "ui/enseignant/trio.h"

#include "socle/erreurs.h"
#include "ui/kit/selecteur.h"

#include <QHBoxLayout>
#include <QLabel>

namespace trio {

namespace {

QLabel* etiquette(const QString& texte, QWidget* parent) {
    auto* l = new QLabel(texte, parent);
    l->setProperty("role", QStringLiteral("discret"));
    return l;
}

void dimensionner(QComboBox* choix) {
    if (auto* selecteur = qobject_cast<selecteur::Selecteur*>(choix)) {
        selecteur->au_contenu(10);
        return;
    }
    choix->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    choix->setMinimumContentsLength(10);
}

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
    auto* rangee = new QHBoxLayout(this);
    rangee->setContentsMargins(0, 0, 0, 0);
    rangee->setSpacing(10);
    rangee->addWidget(etiquette(QStringLiteral("Classe"), this));
    rangee->addWidget(choix_classe, 1);
    rangee->addWidget(etiquette(QStringLiteral("Matière"), this));
    rangee->addWidget(choix_matiere, 1);
    rangee->addWidget(etiquette(QStringLiteral("Période"), this));
    rangee->addWidget(choix_periode, 1);
    for (QComboBox* c : {static_cast<QComboBox*>(choix_classe), static_cast<QComboBox*>(choix_matiere), choix_periode})
        dimensionner(c);
    connect(choix_classe, &QComboBox::currentIndexChanged, this, [this] { _sur_classe(); });
    connect(choix_matiere, &QComboBox::currentIndexChanged, this, [this] { _sur_changement(); });
    connect(choix_periode, &QComboBox::currentIndexChanged, this, [this] { _sur_changement(); });
}

void Trio::peupler(api::client::ClientApi* client_, cache::Cache* cache_,
                   const QList<api::enseignant::Classe>& classes_) {
    client = client_;
    cache = cache_;
    classes = classes_;
    en_cours_ = true;
    choix_classe->clear();
    for (const auto& c : classes) choix_classe->addItem(c.nom + QStringLiteral(" · ") + c.ecole, c.identifiant);
    en_cours_ = false;
    if (!classes.isEmpty()) {
        choix_classe->setCurrentIndex(0);
        _sur_classe();
        return;
    }
    en_cours_ = true;
    matieres.clear();
    periodes.clear();
    choix_matiere->clear();
    choix_periode->clear();
    en_cours_ = false;
    Q_EMIT change();
}

void Trio::_sur_classe() {
    if (en_cours_) return;
    const auto c = classe();
    if (!c || !client) return;
    en_cours_ = true;
    try {
        matieres = api::enseignant::matieres_de(*client, *c, cache).first;
        periodes = api::enseignant::periodes_de(*client, *c, cache).first;
    } catch (const HorsLigne&) {
        matieres.clear();
        periodes.clear();
    } catch (const ErreurApi&) {
        matieres.clear();
        periodes.clear();
    } catch (...) {
        en_cours_ = false;
        throw;
    }
    choix_matiere->clear();
    for (const auto& m : matieres) choix_matiere->addItem(m.nom, m.identifiant);
    if (!matieres.isEmpty()) choix_matiere->setCurrentIndex(0);
    choix_periode->clear();
    int active = -1;
    for (int i = 0; i < periodes.size(); ++i) {
        const auto& p = periodes.at(i);
        choix_periode->addItem(p.active ? p.nom + EN_COURS : p.nom, p.identifiant);
        if (p.active && active < 0) active = i;
    }
    if (!periodes.isEmpty()) choix_periode->setCurrentIndex(active < 0 ? 0 : active);
    en_cours_ = false;
    Q_EMIT change();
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
