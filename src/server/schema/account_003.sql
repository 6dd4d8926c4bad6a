-- Account set, version 3: the last price of a product, for anyone or for one customer, comes
-- from one index entry. The line grid asks the line view for
--   select first 1 dj from shdmxst where spmc = ? and xhgg = ? [and khmc = ?]
--   order by ywrq desc, lsh desc
-- and business date and customer belong to the header: no index could serve both the filter
-- and the order, so every line of the product was joined to its header and sorted (thousands
-- of lines for a product sold every day). The lines now keep copies of the two, held equal to
-- the header's by triggers, and the view takes date, customer and serial number from the line.

alter table shdcb add zb_ywrq date;
alter table shdcb add zb_khmc varchar(100);

update shdcb c set
  zb_ywrq = (select z.ywrq from shdzb z where z.lsh = c.lsh),
  zb_khmc = (select z.khmc from shdzb z where z.lsh = c.lsh);
commit;

SET TERM ^ ;

-- Whatever a statement writes into the copies, they are the header's.
create trigger shdcb_zb for shdcb active before insert or update position 0 as
begin
  new.zb_ywrq = null;
  new.zb_khmc = null;
  select z.ywrq, z.khmc from shdzb z where z.lsh = new.lsh into new.zb_ywrq, new.zb_khmc;
end^

create trigger shdzb_zb_lines for shdzb active after update position 10 as
begin
  if (new.ywrq is distinct from old.ywrq or new.khmc is distinct from old.khmc) then
    update shdcb set zb_ywrq = new.ywrq, zb_khmc = new.khmc where lsh = new.lsh;
end^

SET TERM ; ^

create or alter view shdmxst as
select c.lsh, z.djbh, z.ddh, c.zb_khmc as khmc, z.jsr, c.zb_ywrq as ywrq, z.lrsj, z.czy, z.yx,
       z.sh, z.shsj, z.ysh,
       cast(case when coalesce(z.yinsje, 0) - coalesce(z.yisje, 0) <= 0 then 1 else 0 end
            as smallint) as yjq,
       c.xh, c.spmc, c.xhgg, c.dw, c.dj, c.sl, c.je, c.bz,
       (select w.lbbh from wldwzl w where w.dwmc = z.khmc) as wldwlbbh,
       (select y.lbbh from ygzl y where y.ygxm = z.jsr) as yglbbh,
       (select first 1 s.lbbh from spzl s
        where s.spmc = c.spmc
        order by case when coalesce(s.xhgg, '') = coalesce(c.xhgg, '') then 0 else 1 end, s.id)
         as splbbh
from shdcb c
join shdzb z on z.lsh = c.lsh;

-- Walked newest first, the first line that matches is the answer.
create descending index ix_shdcb_last_price on shdcb (spmc, xhgg, zb_ywrq, lsh);
create descending index ix_shdcb_last_price_kh on shdcb (spmc, xhgg, zb_khmc, zb_ywrq, lsh);
-- It serves a search by product name as well: the plain index on the name goes, one index
-- fewer to write for every line saved.
drop index ix_shdcb_spmc;
-- Searches of the line view by date or customer used the header's indexes before.
create index ix_shdcb_zb_ywrq on shdcb (zb_ywrq);
create index ix_shdcb_zb_khmc on shdcb (zb_khmc);

grant select on shdzb to trigger shdcb_zb;
grant update on shdcb to trigger shdzb_zb_lines;

-- Last, so that a database whose upgrade was cut short is not taken for upgraded.
insert into zn_schema (version) values (3);
