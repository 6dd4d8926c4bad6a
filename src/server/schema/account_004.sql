-- Account set, version 4: every note carries the totals of its lines. A sales report by date,
-- customer or handler over three years of notes summed every line (half a million of them,
-- each joined to its header) and took seconds; with the totals on the header it reads one row
-- a note. Reports by product still read the lines.
--   mxts  the number of lines
--   mxsl  the sum of their quantities
--   mxje  the sum of their amounts

alter table shdzb add mxts integer default 0 not null;
alter table shdzb add mxsl numeric(18,4) default 0 not null;
alter table shdzb add mxje numeric(18,4) default 0 not null;
commit;

update shdzb z set
  mxts = (select count(*) from shdcb c where c.lsh = z.lsh),
  mxsl = coalesce((select sum(c.sl) from shdcb c where c.lsh = z.lsh), 0),
  mxje = coalesce((select sum(c.je) from shdcb c where c.lsh = z.lsh), 0);
commit;

SET TERM ^ ;

-- The totals are the lines' alone (clients may not name them): a new note starts without any,
-- and a change of the totals alone, by the lines' trigger, leaves the entry time that guards a
-- note's changes as it was.
create or alter trigger shdzb_biu for shdzb active before insert or update position 0 as
begin
  if (inserting or (new.mxts is not distinct from old.mxts and
                    new.mxsl is not distinct from old.mxsl and
                    new.mxje is not distinct from old.mxje)) then
    new.lrsj = current_timestamp;
  new.yinsje = coalesce(new.djje, 0) - coalesce(new.yhje, 0);
  if (inserting) then
  begin
    new.yx = 1;
    new.ysh = 0;
    new.sh = null;
    new.shsj = null;
    new.mxts = 0;
    new.mxsl = 0;
    new.mxje = 0;
  end
end^

create trigger shdcb_totals for shdcb active after insert or update or delete position 10 as
begin
  if (updating or deleting) then
  begin
    -- A note being deleted takes its lines along; its own row is gone by then.
    update shdzb set mxts = mxts - 1, mxsl = mxsl - coalesce(old.sl, 0),
                     mxje = mxje - coalesce(old.je, 0)
    where lsh = old.lsh;
  end
  if (inserting or updating) then
  begin
    update shdzb set mxts = mxts + 1, mxsl = mxsl + coalesce(new.sl, 0),
                     mxje = mxje + coalesce(new.je, 0)
    where lsh = new.lsh;
  end
end^

SET TERM ; ^

create or alter view shdzbst as
select z.lsh, z.djbh, z.ddh, z.khmc, z.shr, z.shdh, z.shdz, z.jsr, z.cydw, z.cyr, z.cydh,
       z.ydhm, z.ysfy, z.djje, z.yisje, z.yhje, z.yinsje, z.fphm, z.ywrq, z.lrsj, z.czy, z.bz,
       z.yx, z.sh, z.shsj, z.ysh, z.mxts, z.mxsl, z.mxje,
       (select w.lbbh from wldwzl w where w.dwmc = z.khmc) as wldwlbbh,
       (select y.lbbh from ygzl y where y.ygxm = z.jsr) as yglbbh,
       coalesce(z.yinsje, 0) - coalesce(z.yisje, 0) as ysye,
       cast(case when coalesce(z.yinsje, 0) - coalesce(z.yisje, 0) <= 0 then 1 else 0 end
            as smallint) as yjq
from shdzb z;

grant update on shdzb to trigger shdcb_totals;

-- Last, so that a database whose upgrade was cut short is not taken for upgraded.
insert into zn_schema (version) values (4);
