/*
 * Checks with a forked child that a lock held by one process is refused to another and is free
 * again once its holder is killed.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>

#include "plataforma/candado.h"

using namespace bruvela;

TEST(Candado, LoSueltaElSistemaAlMorirElProceso) {
  QTemporaryDir dir;
  QString ruta = dir.filePath("bruvela.lock");
  int tubo[2];
  ASSERT_EQ(pipe(tubo), 0);
  pid_t hijo = fork();
  ASSERT_GE(hijo, 0);
  if (hijo == 0) {
    plataforma::Candado c;
    char ok = c.tomar(ruta) == plataforma::ResultadoCandado::tomado ? '1' : '0';
    (void)!write(tubo[1], &ok, 1);
    pause();
    _exit(0);
  }
  char ok = 0;
  // Blocks until the child has tried to take the lock.
  ASSERT_EQ(read(tubo[0], &ok, 1), 1);
  ASSERT_EQ(ok, '1');
  plataforma::Candado yo;
  EXPECT_EQ(yo.tomar(ruta), plataforma::ResultadoCandado::ocupado);
  kill(hijo, SIGKILL);
  // kill only sends the signal; waiting ensures the child has ended before retrying.
  waitpid(hijo, nullptr, 0);
  EXPECT_EQ(yo.tomar(ruta), plataforma::ResultadoCandado::tomado);
  close(tubo[0]);
  close(tubo[1]);
}
