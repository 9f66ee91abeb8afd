#include "stockage/effacement.h"

#include "stockage/miroir.h"

#include <QDir>

#include <utility>

namespace effacement {

Effacement::Effacement(const QString& dossier_, const QString& compte_, QStringList dossiers_, QObject* parent)
    : journal::FilSurveille(parent),
      dossier(dossier_),
      compte(compte_),
      dossiers(std::move(dossiers_)) {
    setObjectName(QStringLiteral("effacement"));
    miroir::annoncer_l_effacement(dossier, compte);
}

Effacement::~Effacement() {
    if (!fini_) miroir::finir_l_effacement(dossier, compte);
}

void Effacement::executer() {
    // Ended however the emptying ends: a failure is logged by the thread's guard, and the
    // openings that wait go on (with whatever rows a failed emptying left).
    struct Fin {
        Effacement& e;
        ~Fin() {
            e.fini_ = true;
            miroir::finir_l_effacement(e.dossier, e.compte);
        }
    } fin{*this};
    miroir::prendre_l_effacement(dossier, compte);
    {
        miroir::Miroir m(dossier, compte);
        struct Fermer {
            miroir::Miroir& m;
            ~Fermer() { m.fermer(); }
        } fermer{m};
        m.vider();
    }
    for (const QString& d : dossiers) QDir(d).removeRecursively();
}

}  // namespace effacement
